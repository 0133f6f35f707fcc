// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "instrument_core/template.h"
#include "xml_reader.h"

using namespace tavimor;

namespace {

// Parses the built-in instrument_template once per test and pins down its shape as an XML tree:
// root attributes and namespaces, the sequence of nodes in each block, and how empty elements read
// back. The fixture's members initialise in declaration order, so doc has to come before root and
// instrument, which are plain pointers into the tree it holds. The helpers turn that tree into
// lists and totals that compare exactly, so moving, adding or dropping a template comment means
// updating the expectations here.
struct parsed_template : ::testing::Test {
    test_xml::doc_ptr doc = test_xml::parse(instrument_template);
    xmlNodePtr root = xmlDocGetRootElement(doc.get());
    xmlNodePtr instrument = test_xml::instrument(doc.get());
};

// "c" for a comment, else the element's local name.
std::vector<std::string> node_kinds(xmlNodePtr parent) {
    std::vector<std::string> kinds;
    // Stray text between elements shows up as "text". No expected list contains that, so the
    // parsed tree must hold no whitespace nodes between elements.
    for (xmlNodePtr node = parent->children; node != nullptr; node = node->next)
        kinds.push_back(node->type == XML_COMMENT_NODE ? "c"
                        : node->type == XML_ELEMENT_NODE ? test_xml::name_of(node)
                                                         : "text");
    return kinds;
}

int count_comments(xmlNodePtr node) {
    int count = 0;
    // Recursion covers every depth below the node, but the starting node and its siblings are not
    // counted.
    for (xmlNodePtr child = node->children; child != nullptr; child = child->next)
        count += (child->type == XML_COMMENT_NODE) + count_comments(child);
    return count;
}

}  // namespace

TEST_F(parsed_template, root_and_namespaces) {
    // A fatal assertion, because the lines below dereference root.
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(test_xml::name_of(root), "import");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(root->ns->href)), import_namespace);
    EXPECT_EQ(test_xml::attribute(root, "type"), "instrument");
    EXPECT_EQ(test_xml::attribute(root, "kvdm_version"), "0.9.0");
    // The attribute holds a pair: the namespace, one space, then the schema's address.
    EXPECT_EQ(test_xml::attribute(root, "schemaLocation", "http://www.w3.org/2001/XMLSchema-instance"),
              std::string(import_namespace) + " " + std::string(import_schema_uri));
    EXPECT_EQ(import_namespace.substr(0, 7), import_schema_uri.substr(0, 7));
    // Taken from the last slash to the end, so a trailing slash would give "/" and fail.
    EXPECT_EQ(import_namespace.substr(import_namespace.rfind('/')), "/import");
    // The general notes stand before the root, outside it.
    ASSERT_NE(root->prev, nullptr);
    EXPECT_EQ(root->prev->type, XML_COMMENT_NODE);
}

TEST_F(parsed_template, node_order_of_every_block) {
    using kinds = std::vector<std::string>;
    // The whole vector is compared, so both order and adjacency count: two "c" in a row are two
    // separate comments.
    EXPECT_EQ(node_kinds(instrument),
              (kinds{"c", "import_mode", "c", "uid", "c", "c", "manager_databases", "laboratories", "c",
                     "type", "c", "name", "c", "technique", "c", "technique_name", "c", "c",
                     "microscopy_imaging", "c", "optical_accessory", "c", "source", "c",
                     "source_wavelength", "c", "source_power", "c", "spectral_analyzers", "detectors",
                     "comments", "c", "c", "documentations", "links", "publications"}));
    auto block = [&](const char* name) { return test_xml::child(instrument, name); };
    EXPECT_EQ(node_kinds(block("manager_databases")), (kinds{"c", "database_uid", "c", "c"}));
    EXPECT_EQ(node_kinds(block("laboratories")), (kinds{"c", "laboratory"}));
    EXPECT_EQ(node_kinds(test_xml::child(block("laboratories"), "laboratory")),
              (kinds{"c", "c", "uid", "c", "comments", "c"}));
    EXPECT_EQ(node_kinds(block("spectral_analyzers")), (kinds{"c", "spectral_analyzer", "c", "c"}));
    EXPECT_EQ(node_kinds(block("detectors")), (kinds{"c", "detector", "c", "c"}));
    EXPECT_EQ(node_kinds(block("documentations")), (kinds{"c", "c", "documentation"}));
    EXPECT_EQ(node_kinds(test_xml::child(block("documentations"), "documentation")),
              (kinds{"c", "name", "c", "filename", "c"}));
    EXPECT_EQ(node_kinds(block("links")), (kinds{"c", "c", "link"}));
    EXPECT_EQ(node_kinds(test_xml::child(block("links"), "link")), (kinds{"c", "name", "c", "url", "c"}));
    EXPECT_EQ(node_kinds(block("publications")), (kinds{"c", "c", "publication_uid", "c", "c"}));
    // The lists above add up to this: 17 directly in instrument, 3 + 1 + 4 for databases and
    // laboratories, 3 + 3 for analyzers and detectors, 2 + 3 for documentations, 2 + 3 for links,
    // 4 for publications. A comment elsewhere under root would break the total.
    EXPECT_EQ(count_comments(root), 45);
}

TEST_F(parsed_template, empty_cdata_sections_read_as_empty_text_and_other_empties_hold_nothing) {
    auto laboratory = test_xml::child(test_xml::child(instrument, "laboratories"), "laboratory");
    auto documentation = test_xml::child(test_xml::child(instrument, "documentations"), "documentation");
    auto link = test_xml::child(test_xml::child(instrument, "links"), "link");
    for (xmlNodePtr element :
         {test_xml::child(laboratory, "comments"), test_xml::child(instrument, "comments"),
          test_xml::child(documentation, "name"), test_xml::child(documentation, "filename"),
          test_xml::child(link, "name"), test_xml::child(link, "url")}) {
        // Fatal, since the next two checks read through this pointer.
        ASSERT_NE(element->children, nullptr) << test_xml::name_of(element);
        EXPECT_EQ(element->children->type, XML_TEXT_NODE);
        EXPECT_STREQ(reinterpret_cast<const char*>(element->children->content), "");
    }
    // Unlike the group above, these must have no child node at all, not even an empty text one.
    for (const char* name : {"type", "name", "technique", "source_power"})
        EXPECT_EQ(test_xml::child(instrument, name)->children, nullptr) << name;
    EXPECT_EQ(test_xml::text(test_xml::child(instrument, "uid")), "INSTRU_");
    EXPECT_EQ(test_xml::text(test_xml::child(laboratory, "uid")), "LAB_");
    EXPECT_EQ(test_xml::attribute(laboratory, "current"), "true");
}
