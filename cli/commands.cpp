// SPDX-License-Identifier: MIT
#include "cli/commands.h"

#include "instrument_core/platform.h"
#ifdef _WIN32
#include <shellapi.h>
#endif

#include <CLI/CLI.hpp>
#include <libxml/xmlerror.h>

#include <cerrno>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "cli/command_parts.h"
#include "cli/interruption.h"
#include "cli/messages.h"
#include "cli/subcommands.h"
#include "instrument_core/text_rules.h"

namespace tavimor::cli {
namespace {

#ifdef _WIN32
void hold_closed_standard_streams() {}
#else
// A standard stream the caller closed (<&-) is held by /dev/null opened the
// wrong way round: no file this program opens can take its number, and any
// use of it fails with "Bad file descriptor".
void hold_closed_standard_streams() {
    for (int fd = 0; fd <= 2; ++fd)
        if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) ::open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
}
#endif

// The first argument that looks like an option ("-x", "--name", "--name=v")
// and names none of the command it is given to, or empty. CLI11 reports
// such an argument after what is missing ("A subcommand is required"), or
// as one "not expected"; the user is told its name instead.
std::string unknown_option(CLI::App& app, int argc, char** argv) {
    CLI::App* command = &app;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--") break;
        if (arg.size() < 2 || arg[0] != '-') {
            if (command == &app) {
                const auto names_it = [&](CLI::App* sub) { return sub->check_name(arg); };
                if (const auto found = app.get_subcommands(names_it); !found.empty()) command = found.front();
            }
            continue;
        }
        const bool long_name = arg[1] == '-';
        const std::string name = long_name ? arg.substr(0, arg.find('=')) : arg.substr(0, 2);
        const CLI::Option* option = command->get_option_no_throw(name);
        if (!option) return name;
        // A value given apart ("-o FILE", "--format csv") is not an option.
        const bool value_attached = long_name ? name.size() < arg.size() : arg.size() > 2;
        if (option->get_items_expected_max() > 0 && !value_attached) ++i;
    }
    return {};
}

int run_subcommand(int argc, char** argv) {
#ifdef _WIN32
    // The runtime's argv is in the ANSI code page: take the arguments from the
    // wide command line as UTF-8 instead. Records and documents on the
    // standard streams are bytes, never line-end translated.
    std::vector<std::string> utf8_args;
    if (int count = 0; LPWSTR* wide_args = CommandLineToArgvW(GetCommandLineW(), &count)) {
        for (int i = 0; i < count; ++i) utf8_args.push_back(to_utf8(wide_args[i]));
        LocalFree(wide_args);
    }
    std::vector<char*> utf8_argv;
    for (std::string& arg : utf8_args) utf8_argv.push_back(arg.data());
    utf8_argv.push_back(nullptr);
    if (!utf8_args.empty()) {
        argc = static_cast<int>(utf8_args.size());
        argv = utf8_argv.data();
    }
    ::_setmode(::_fileno(stdin), _O_BINARY);
    ::_setmode(::_fileno(stdout), _O_BINARY);
#endif
    CLI::App app{"Builds instrument import documents for the KORVEL database from records in JSON or CSV, and reads "
                 "them back.",
                 program};
    // Options are "-x" and "--name" on every system: with Windows-style "/x"
    // options, CLI11 would take an absolute path such as "/data/r.json" for one.
    // Subcommands take this from the application when they are added.
    app.allow_windows_style_options(false);
    app.set_version_flag("--version", std::string(program) + " " + TAVIMOR_VERSION, "Print the version and exit");
    app.require_subcommand(1);
    app.footer(
        "Exit codes: 0 done, 1 a record failed validation (read: the document holds what a record cannot carry), "
        "2 bad input, 3 file system error, 4 a document or record could not be made (out of memory, internal "
        "error).");

    // In the order --help lists them.
    const subcommand subcommands[] = {
        add_fill_command(app),     add_validate_command(app), add_sample_command(app),
        add_generate_command(app), add_package_command(app),  add_read_command(app),
        add_template_command(app),
    };

    // A first word that is neither an option nor a subcommand is named.
    const auto names_it = [&](CLI::App* sub) { return sub->check_name(argv[1]); };
    if (argc > 1 && argv[1][0] != '-' && app.get_subcommands(names_it).empty()) {
        print_error("unknown subcommand \"" + shown_text(argv[1]) + "\" (see " + program +
                    " --help)");
        return exit_bad_input;
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0) return app.exit(e);
        if (const std::string name = unknown_option(app, argc, argv); !name.empty()) {
            print_error("unknown option \"" + shown_text(name) + "\" (see " + program +
                        " --help)");
            return exit_bad_input;
        }
        print_error(std::string(e.what()) + " (see " + program + " --help)");
        return exit_bad_input;
    }

    for (const subcommand& command : subcommands)
        if (command.command->parsed()) return command.run();
    return exit_bad_input;
}

// libxml2 is quiet: every failure of the core comes back as a result, and
// the tool says it in its own words.
void silent_libxml2_error(void*, const char*, ...) {}

}  // namespace

int run_cli(int argc, char** argv) {
    hold_closed_standard_streams();
    watch_interruptions();
    xmlSetGenericErrorFunc(nullptr, silent_libxml2_error);
    int code = exit_no_document;
    try {
        code = run_subcommand(argc, argv);
    } catch (const std::bad_alloc&) {
        print_error("out of memory");
    } catch (const std::exception& e) {
        print_error(std::string("internal error: ") + e.what());
    }
    if (interruption() && code != interrupted_exit_code()) {
        print_error(interruption_text());
        code = interrupted_exit_code();
    }
    // Messages that could not be shown never stopped the files; the exit
    // code still says that something went unsaid.
    if (messages_lost() && code == exit_ok) code = exit_file_system;
    return code;
}

}  // namespace tavimor::cli
