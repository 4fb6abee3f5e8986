// Resolution of "$ref" and "id" URI references against their base.

#include <gtest/gtest.h>

#include "validation/SchemaUri.h"

namespace {

TEST(SchemaUri, ResolvesTheReferenceExamples) {
    // The normal and abnormal examples of RFC 3986, section 5.4.
    const char* const base = "http://a/b/c/d;p?q";
    // In "g;x=1/../y" the ".." removes the whole segment "g;x=1", so a ";" or "=" does not split a
    // segment.
    const std::pair<const char*, const char*> cases[] = {
        {"g:h", "g:h"},
        {"g", "http://a/b/c/g"},
        {"./g", "http://a/b/c/g"},
        {"g/", "http://a/b/c/g/"},
        {"/g", "http://a/g"},
        {"//g", "http://g"},
        {"?y", "http://a/b/c/d;p?y"},
        {"g?y", "http://a/b/c/g?y"},
        {"#s", "http://a/b/c/d;p?q#s"},
        {"g#s", "http://a/b/c/g#s"},
        {";x", "http://a/b/c/;x"},
        {"", "http://a/b/c/d;p?q"},
        {".", "http://a/b/c/"},
        {"..", "http://a/b/"},
        {"../g", "http://a/b/g"},
        {"../..", "http://a/"},
        {"../../g", "http://a/g"},
        {"../../../g", "http://a/g"},
        {"/./g", "http://a/g"},
        {"/../g", "http://a/g"},
        {"g.", "http://a/b/c/g."},
        {"..g", "http://a/b/c/..g"},
        {"./../g", "http://a/b/g"},
        {"g/./h", "http://a/b/c/g/h"},
        {"g;x=1/../y", "http://a/b/c/y"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SchemaUri::Resolve(base, c.first), c.second) << c.first;
    }
}

// A base without a scheme still takes part in the merge: "dir/tree.json" gives up its last segment
// and keeps "dir/".
TEST(SchemaUri, EmptyBaseLeavesReferencesRelative) {
    EXPECT_EQ(SchemaUri::Resolve("", "#/definitions/a"), "#/definitions/a");
    EXPECT_EQ(SchemaUri::Resolve("", "node"), "node");
    EXPECT_EQ(SchemaUri::Resolve("tree", "#/x"), "tree#/x");
    EXPECT_EQ(SchemaUri::Resolve("dir/tree.json", "node.json"), "dir/node.json");
}

TEST(SchemaUri, FragmentsAndPercentDecoding) {
    std::string fragment;
    EXPECT_EQ(SchemaUri::SplitFragment("http://x/y#/a/b", fragment), "http://x/y");
    EXPECT_EQ(fragment, "/a/b");
    // `fragment` still holds "/a/b" here, so the empty string expected next shows that a URI
    // without "#" resets the output argument.
    EXPECT_EQ(SchemaUri::SplitFragment("http://x/y", fragment), "http://x/y");
    EXPECT_EQ(fragment, "");
    EXPECT_EQ(SchemaUri::PercentDecode("/percent%25field/a%20b"), "/percent%field/a b");
    // Malformed escapes are copied through unchanged: "zz" are no hex digits and "%4" ends one
    // digit short.
    EXPECT_EQ(SchemaUri::PercentDecode("%zz%4"), "%zz%4");
}

}  // namespace
