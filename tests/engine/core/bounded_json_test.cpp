// Reading outside JSON with bounds: file kinds and sizes, nesting, numbers, positions, and text
// made printable.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/core/JsonFile.h"
#include "engine/core/Text.h"

using dt::JsonFile;
namespace fs = std::filesystem;

namespace {

// Balanced brackets: Nested(3) gives [[[]]], valid JSON three levels deep.
std::string Nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// The expected error is searched for inside the real one, so detail that the parser adds around it
// does not matter.
TEST(BoundedJson, ParseNamesWhereTheTextIsAtFault) {
    struct Case {
        std::string text;
        std::string error;   // "" when it parses
    };
    const Case cases[] = {
        {R"({"a": [1, 2, {"b": null}]})", ""},
        {Nested(JsonFile::kMaxDepth), ""},
        {Nested(JsonFile::kMaxDepth + 1), "line 1, column 257: nested deeper than 256 levels"},
        {"{\n  \"s\": \"[[[[\",\n  \"x\": " + Nested(300) + "}", "line 3, column 263: nested deeper than 256 levels"},
        {"1e400", "line 1, column 1: number overflow parsing '1e400'"},
        {"{\n  \"speed\": [1, -2e999]\n}", "line 2, column 16: number overflow parsing '-2e999'"},
        {"{\n  \"a\": 1,,\n}", "parse error at line 2, column 10"},
        // The nesting is told first, even where the text breaks before it or the deep part parses.
        {"{\"a\": 1,, \"x\": " + Nested(300) + "}", "line 1, column 271: nested deeper than 256 levels"},
        {Nested(JsonFile::kMaxDepth + 1) + ",", "line 1, column 257: nested deeper than 256 levels"},
        {"[" + Nested(JsonFile::kMaxDepth - 1) + "] x", "parse error at line 1, column 514"},
    };
    for (const auto& c : cases) {
        std::string error;
        const auto doc = JsonFile::Parse(c.text, error);
        SCOPED_TRACE(c.text.substr(0, 40));
        if (c.error.empty()) {
            EXPECT_TRUE(doc.has_value()) << error;
        } else {
            EXPECT_FALSE(doc.has_value());
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
    }
}

TEST(BoundedJson, OnlyRegularFilesWithinTheCapAndTheNameLimitsAreRead) {
    // The process id keeps runs at the same time out of each other's directory.
    const fs::path dir = fs::temp_directory_path() / ("dt-json-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string fifo = (dir / "pipe.json").string();
    // A plain open of a pipe without a writer blocks, so Read has to settle the kind of file first
    // or this case would hang.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string huge = (dir / "huge.json").string();
    std::ofstream(huge).close();
    fs::resize_file(huge, JsonFile::kMaxFileBytes + 1);   // sparse: costs no disk
    const std::string fine = (dir / "fine.json").string();
    std::ofstream(fine) << R"({"ok": true})";
    struct Case {
        std::string path, error;
    };
    // The two long names break different limits: 256 characters is one over the usual 255 for a
    // single name, and 5000 is over Linux's 4096 for a whole path. /dev/zero has no end, so a read
    // to its end would not return.
    const Case cases[] = {
        {fine, ""},
        {fifo, "not a regular file"},
        {"/dev/zero", "not a regular file"},
        {dir.string(), "not a regular file"},
        {huge, "the file is larger than 64 MB"},
        {(dir / std::string(256, 'n')).string(), "the name is longer than the file system allows"},
        {std::string(5000, 'd'), "the name is longer than the file system allows"},
        {(dir / "missing.json").string(), "cannot open the file: No such file or directory"},
    };
    for (const auto& c : cases) {
        std::string error;
        const auto doc = JsonFile::Read(c.path, error);
        EXPECT_EQ(doc.has_value(), c.error.empty()) << c.path.substr(0, 60);
        // Compared in full, so a successful read must also leave the error empty.
        EXPECT_EQ(error, c.error) << c.path.substr(0, 60);
    }
    fs::remove_all(dir);
}

// In a JSON Pointer ~1 stands for a slash inside a key and array steps count from 0, so /list/1/0
// is the 6. The position is that of the value, not of its key; a pointer that leads nowhere gives
// an empty string.
TEST(BoundedJson, WhereFindsTheValueAtAPointer) {
    const std::string text = "{\n  \"simulator\": {\"fillRate\": 2,\n    \"viewer\": {\"re/ward\": -1}},\n  \"list\": [5, [6, 7]]\n}";
    EXPECT_EQ(JsonFile::Where(text, "/simulator/fillRate"), "line 2, column 29");
    EXPECT_EQ(JsonFile::Where(text, "/simulator/viewer/re~1ward"), "line 3, column 27");
    EXPECT_EQ(JsonFile::Where(text, "/list/1/0"), "line 4, column 16");
    EXPECT_EQ(JsonFile::Where(text, ""), "line 1, column 1");
    EXPECT_EQ(JsonFile::Where(text, "/simulator/missing"), "");
    EXPECT_EQ(JsonFile::Where(text, "/list/5"), "");
}

// Both functions escape bad UTF-8 byte by byte, so the three bytes of the surrogate give three
// escapes. They differ on control characters, which are valid UTF-8 and which EscapeInvalidUtf8
// therefore keeps.
TEST(PrintableText, ControlCharactersAndBadUtf8AreEscapedGoodUtf8Kept) {
    struct Case {
        std::string in, printable, utf8;
    };
    const Case cases[] = {
        {"plain", "plain", "plain"},
        {"two\nlines\r\t", "two\\nlines\\r\\t", "two\nlines\r\t"},
        {"bell\x07 esc\x1b[2J del\x7f", "bell\\x07 esc\\x1B[2J del\\x7F", "bell\x07 esc\x1b[2J del\x7f"},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x9a\x97", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x9a\x97",
         "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x9a\x97"},                        // é, €, a car: valid
        {"\xff\xfe", "\\xFF\\xFE", "\\xFF\\xFE"},
        {"\xc3", "\\xC3", "\\xC3"},                                                // cut short
        {"\xc0\xaf", "\\xC0\\xAF", "\\xC0\\xAF"},                                  // overlong '/'
        {"\xed\xa0\x80", "\\xED\\xA0\\x80", "\\xED\\xA0\\x80"},                    // a surrogate
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dt::Printable(c.in), c.printable);
        EXPECT_EQ(dt::EscapeInvalidUtf8(c.in), c.utf8);
        // By default dump throws on invalid UTF-8, so this shows that the escaped text can be
        // written out as JSON.
        EXPECT_NO_THROW(nlohmann::json(dt::EscapeInvalidUtf8(c.in)).dump());
    }
}

} // namespace
