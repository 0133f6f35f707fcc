// The hand-off between the two threads of a batch: the reading thread makes
// items (a record's document and what its writing needs, or a message) and
// the writing thread takes them in the order they were made.
//
// Memory stays bounded: the queue holds at most `max_items` items and at most
// `max_bytes` of their documents' buffers, but always one item however large.
// The writer gives its items back once written; their buffers (document,
// texts) are handed out again by spare(), so that a document is filled into
// memory already in use rather than into fresh pages. Spare buffers past
// `max_bytes` together are freed, save the one largest, which a record
// larger than the bound takes.
//
// Waking a thread costs a system call on both sides, so it is done only when
// the other side waits: while both are busy, items pass with a lock and a
// move, and the writer takes all that are queued at once. A writer that
// waits for items is woken once `wake_after` of them are queued, or sooner
// when the reader is about to wait itself (for room, or for its input:
// hand_over_queued), so that no item is left waiting behind a slow input.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <utility>
#include <vector>

namespace tavimor::cli {

// Item: movable and default-constructible, with a std::string `document`.
template <class Item>
class write_queue {
public:
    write_queue(std::size_t max_items, std::size_t max_bytes, std::size_t wake_after)
        : max_items_(max_items), max_bytes_(max_bytes), wake_after_(wake_after) {
        // Reserved once, so that neither side allocates under the lock: the
        // writer swaps its vector (of max_items) with this one, and no more
        // items ever exist than the reader, the queue and the writer hold.
        queued_.reserve(max_items_);
        small_spares_.reserve(2 * max_items_ + 1);
    }

    // The most items the writer takes at once, to reserve its vector for.
    std::size_t max_items() const { return max_items_; }

    // The reading side.

    // An item to fill, with the buffers of one written before: the largest
    // spare for a document past max_bytes, else a smaller one.
    Item spare(bool large) {
        std::lock_guard lock(mutex_);
        Item item;
        if (large) {
            std::swap(item, large_spare_);
        } else if (!small_spares_.empty()) {
            item = std::move(small_spares_.back());
            small_spares_.pop_back();
            small_spare_bytes_ -= item.document.capacity();
        }
        return item;
    }

    // Queues an item, waiting while the queue is full; false, the item
    // dropped, once the writer has stopped.
    bool push(Item&& item) {
        const std::size_t bytes = item.document.capacity();
        std::unique_lock lock(mutex_);
        wait_as_reader(lock, [&] {
            return queued_.empty() || (queued_.size() < max_items_ && queued_bytes_ + bytes <= max_bytes_);
        });
        if (stopped_) return false;
        queued_.push_back(std::move(item));
        queued_bytes_ += bytes;
        wake(writer_waits_ && queued_.size() >= wake_after_, writer_wakes_, lock);
        return true;
    }

    // Wakes the writer for the items queued, if it waits: the reader is
    // about to wait for its input.
    void hand_over_queued() {
        std::unique_lock lock(mutex_);
        wake(writer_waits_ && !queued_.empty(), writer_wakes_, lock);
    }

    // Waits until the writer has written every item queued and has given
    // them back (or has stopped).
    void wait_until_idle() {
        std::unique_lock lock(mutex_);
        wait_as_reader(lock, [&] { return queued_.empty() && writer_waits_; });
    }

    // Ends the queue: the writer stops once it has taken every item queued.
    void close() {
        std::unique_lock lock(mutex_);
        closed_ = true;
        wake(writer_waits_, writer_wakes_, lock);
    }

    // Puts an item handled without the writer thread back among the spares.
    void give_back(Item&& item) {
        std::lock_guard lock(mutex_);
        keep_spare(std::move(item));
    }

    // The writing side.

    // Gives back the items written, then waits for more and takes all that
    // are queued; false once the queue is closed and empty.
    bool take(std::vector<Item>& items) {
        std::unique_lock lock(mutex_);
        for (Item& item : items) keep_spare(std::move(item));
        items.clear();
        while (queued_.empty() && !closed_) {
            writer_waits_ = true;
            if (reader_waits_) reader_wakes_.notify_one();  // it may wait for the writer to be idle
            writer_wakes_.wait(lock);
            writer_waits_ = false;
        }
        items.swap(queued_);
        queued_bytes_ = 0;
        wake(reader_waits_, reader_wakes_, lock);
        return !items.empty();
    }

    // The writer takes no more items (it failed): push returns false.
    void stop() {
        std::unique_lock lock(mutex_);
        stopped_ = true;
        wake(reader_waits_, reader_wakes_, lock);
    }

private:
    // Waits until ready, first waking the writer for the items queued.
    template <class Ready>
    void wait_as_reader(std::unique_lock<std::mutex>& lock, Ready ready) {
        while (!stopped_ && !ready()) {
            if (writer_waits_ && !queued_.empty()) writer_wakes_.notify_one();
            reader_waits_ = true;
            reader_wakes_.wait(lock);
            reader_waits_ = false;
        }
    }

    // Wakes the other side if it waits (it set `waits` under the lock and
    // holds the lock until it waits); unlocks first so that it does not wake
    // into a held lock.
    static void wake(bool waits, std::condition_variable& wakes, std::unique_lock<std::mutex>& lock) {
        lock.unlock();
        if (waits) wakes.notify_one();
    }

    void keep_spare(Item&& item) {
        const std::size_t bytes = item.document.capacity();
        item.document.clear();
        if (bytes > max_bytes_) {
            if (bytes > large_spare_.document.capacity()) large_spare_ = std::move(item);
        } else if (small_spare_bytes_ + bytes <= max_bytes_ && small_spares_.size() < small_spares_.capacity()) {
            small_spare_bytes_ += bytes;
            small_spares_.push_back(std::move(item));
        }
    }

    const std::size_t max_items_;
    const std::size_t max_bytes_;
    const std::size_t wake_after_;
    std::mutex mutex_;
    std::condition_variable reader_wakes_;
    std::condition_variable writer_wakes_;
    bool reader_waits_ = false;
    bool writer_waits_ = false;
    bool closed_ = false;
    bool stopped_ = false;
    std::vector<Item> queued_;
    std::size_t queued_bytes_ = 0;
    std::vector<Item> small_spares_;
    std::size_t small_spare_bytes_ = 0;
    Item large_spare_;
};

}  // namespace tavimor::cli
