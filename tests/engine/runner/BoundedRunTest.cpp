// The runner on hostile input: every run ends with exit 2 and a one-line message, never a crash,
// a hang or a forged line.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/Replay.h"
#include "app/SimRunner.h"
#include "engine/store/KeyValueStore.h"

namespace dt {
namespace {
namespace fs = std::filesystem;

// Gives each test a new asset folder with a minimal Main scene and runs the simulator inside the
// test process with its output captured. A test writes a scene, script or special file into the
// folder, passes its arguments to Sim and checks the exit code and the error text. Sim adds the
// asset folder to the arguments itself. Replay files are the exception: they go straight to
// LoadReplay, which reports through a string.
class BoundedRun : public ::testing::Test {
protected:
    BoundedRun() {
        // Process id and test name together keep tests that run at the same time in separate
        // processes out of each other's folder.
        dir = fs::temp_directory_path() / ("dt-bounded-" + std::to_string(getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what a killed run with the same process id may have left behind.
        fs::remove_all(dir);
        fs::create_directories(dir / "scenes");
        Write("scenes/Main.json", R"({"format": 1, "objects": [{"name": "A"}]})");
    }
    ~BoundedRun() override { fs::remove_all(dir); }
    // The stream is a temporary, so the file is closed and complete before the path is returned.
    // The folder must already exist. Binary mode keeps the bytes exactly as given.
    std::string Write(const std::string& name, const std::string& text) {
        std::ofstream(dir / name, std::ios::binary) << text;
        return (dir / name).string();
    }
    struct Result {
        int code;
        std::string out, err;
    };
    Result Sim(std::vector<std::string> args) {
        args.insert(args.end(), {"--assets", dir.string()});
        std::ostringstream out, err;
        const int code = RunSim(args, out, err);
        return {code, out.str(), err.str()};
    }
    fs::path dir;
};

TEST_F(BoundedRun, HostileInputEndsWithExit2AndAMessage) {
    std::string deep = R"({"name": "N"})";
    // Wraps the object from the inside out, 2000 levels deep, well past the limit of 256 that the
    // message names. Building it as text avoids any recursion in the test itself.
    for (int i = 0; i < 2000; ++i) deep = R"({"name": "N", "children": [)" + deep + "]}";
    Write("scenes/Deep.json", R"({"format": 1, "objects": [)" + deep + "]}");
    const std::string fifo = (dir / "script.fifo").string();
    // Opening a pipe that has no writer blocks the reader, so the runner has to look at the file
    // type before it opens the path, or this test would hang.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string longName = (dir / (std::string(300, 'x') + ".json")).string();
    struct Case {
        std::vector<std::string> args;
        std::string script;   // "" = none
        std::string message;
    };
    // 2000 seconds at 0.0001 per frame are 20 million frames, twice the limit, though 2000 seconds
    // alone would be allowed. The scene name of 251 letters makes 256 bytes with its .json ending,
    // one more than the usual limit for a file name.
    const std::vector<Case> cases = {
        {{"--seconds", "1e308"}, "", "--seconds takes a number from 0 that makes at most 10000000 frames"},
        {{"--frames", "10000001"}, "", "--frames takes a whole number from 0 to 10000000"},
        {{}, R"([{"seconds": 1e6}])", R"(step 1 (seconds): "seconds" is at most 172800)"},
        {{"--dt", "0.0001"}, R"([{"seconds": 2000}])", "step 1 (seconds): 2000 seconds at --dt 0.0001 make more than 10000000 frames"},
        {{}, "[{\"frames\": 1},\n {\"frames\": 1e400}]", "not valid JSON: line 2, column 13: number overflow parsing '1e400'"},
        {{"--script", fifo}, "", "script.fifo: not a regular file"},
        {{"--script", "/dev/zero"}, "", "/dev/zero: not a regular file"},
        {{"--scene", longName}, "", "the name is longer than the file system allows"},
        {{"--scene", std::string(251, 'S')}, "", "is not a known scene"},
        {{"--scene", "Deep"}, "", "nested deeper than 256 levels"},
        {{"--ads-config", longName}, "", "is not a file"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        // Cases about other options get the Main scene, so that a missing scene is not what ends
        // the run.
        if (std::find(args.begin(), args.end(), "--scene") == args.end()) args.insert(args.end(), {"--scene", "Main"});
        if (!c.script.empty()) args.insert(args.end(), {"--script", Write("script.json", c.script)});
        SCOPED_TRACE(c.message);
        const Result r = Sim(args);
        EXPECT_EQ(r.code, 2) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

TEST_F(BoundedRun, AReplayIsReadWithTheSameBounds) {
    const std::string fifo = (dir / "tape.fifo").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The pipe would block and /dev/zero never ends, so both have to be refused by file type
    // before any reading.
    for (const std::string& path : {fifo, std::string("/dev/zero")}) {
        ReplayTape tape;
        std::string error;
        EXPECT_FALSE(LoadReplay(path, tape, error));
        EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
    }
}

TEST_F(BoundedRun, QuotedInputCannotForgeALine) {
    Write("scenes/Forge.json",
          R"({"format": 1, "objects": [{"name": "A", "components": [{"type": "X\nscenes/Main.json: /objects: forged\u001b[2J"}]}]})");
    // The line break and the escape character inside the type name must come out as visible text,
    // \n and \x1B, within the one message.
    const Result r = Sim({"--scene", "Forge"});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find(R"(unknown component type 'X\nscenes/Main.json: /objects: forged\x1B[2J')"), std::string::npos) << r.err;
    std::istringstream lines(r.err);
    // Searching backwards from position 0 tests only the start of the line, so this fails just
    // when a line begins with the forged path.
    for (std::string line; std::getline(lines, line);) EXPECT_NE(line.rfind("scenes/Main.json", 0), 0u) << line;
}

TEST_F(BoundedRun, StoredTextThatIsNotUtf8IsDumpedAndComparedEscaped) {
    const std::string save = (dir / "save.db").string();
    KeyValueStore::Open(save)->SetString("name", "caf\xc3\xa9 \xff");
    // The JSON text holds a double backslash, which parses to the four characters \xFF. That is
    // the escaped form of the stray last byte, while the valid two-byte é before it stays as it
    // is.
    const std::string script = Write("s.json", R"([{"expect": "store:name", "equals": "café \\xFF"}])");
    const Result r = Sim({"--scene", "Main", "--save", save, "--script", script, "--dump", (dir / "d.json").string()});
    EXPECT_EQ(r.code, 0) << r.err;
    std::ifstream in(dir / "d.json");
    EXPECT_EQ(nlohmann::json::parse(in)["store"]["name"], "café \\xFF");
}

} // namespace
} // namespace dt
