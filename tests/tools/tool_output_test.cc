// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// How the tool writes and reads files: outputs whole or not at all, never
// over an input, batch decoding into a directory, and inputs read no
// further than their format allows.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tool_runner.h"

namespace vellum::tools::testing {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Entries(const std::string& dir) {
  std::vector<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
    names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ToolOutput, FailedWriteLeavesNothingAndKeepsAnExistingFile) {
  // Under a 16 KiB file-size limit every one of these outputs fails part way
  // (photo.vlm decodes to 97 KB of PNG, 230 KB of RGB).
  struct Case {
    const char* name;
    std::vector<std::string> args;  // OUT stands for the output
  };
  const Case cases[] = {
      {"png", {"decode", SamplePath("photo"), "-o", "OUT.png"}},
      {"raw", {"decode", SamplePath("photo"), "--raw", "rgb24", "-o", "OUT.rgb"}},
      {"all frames",
       {"decode", SamplePath("animation"), "--all", "--size", "640x480", "-o", "OUT.png"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string dir = ScratchDir();
    std::vector<std::string> args;
    for (const std::string& a : c.args) {
      args.push_back(a.rfind("OUT", 0) == 0 ? dir + "/" + a : a);
    }
    std::string existing = args.back();
    if (c.args[2] == "--all") {
      existing = dir + "/OUT-000.png";
    }
    const std::vector<uint8_t> before = {'o', 'l', 'd'};
    WriteBytes(existing, before);
    ToolRun run = RunTool(args, "", 16 << 10);
    EXPECT_EQ(run.exit_code, 1) << run.err;
    EXPECT_NE(run.err.find("OUT"), std::string::npos) << run.err;
    EXPECT_EQ(ReadBytes(existing), before);
    EXPECT_EQ(Entries(dir), std::vector<std::string>{fs::path(existing).filename().string()})
        << "no temporary file may be left behind";
  }
}

TEST(ToolOutput, TerminatedToolLeavesNoTemporaryFiles) {
  // Four 3000x3000 PNGs, two at a time: each takes far longer to compress
  // than the 300 ms before SIGTERM, which thus comes while files are written.
  std::string out = ScratchDir() + "/out/";
  std::vector<std::string> args = {"decode", "-j", "2", "--size", "3000x3000", "-o", out};
  std::string dir = ScratchDir();
  for (int i = 0; i < 4; ++i) {
    std::string input = dir + "/p" + std::to_string(i) + ".vlm";
    fs::copy_file(SamplePath("photo"), input);
    args.push_back(input);
  }
  ToolRun run = RunTool(args, "", 0, 300);
  EXPECT_EQ(run.signal, SIGTERM) << run.exit_code << run.err;
  for (const std::string& name : Entries(out)) {
    EXPECT_NE(name[0], '.') << name << " left behind";
  }
}

TEST(ToolOutput, LinksPipesAndPermissionsOfExistingOutputsAreKept) {
  std::string dir = ScratchDir();
  ASSERT_EQ(RunTool({"decode", SamplePath("alpha"), "-o", dir + "/want.png"}).exit_code, 0);
  const std::vector<uint8_t> want = ReadBytes(dir + "/want.png");
  // A symbolic link stays a link to the file that gets the bytes.
  WriteBytes(dir + "/real.png", {'o', 'l', 'd'});
  fs::create_symlink("real.png", dir + "/link.png");
  ASSERT_EQ(RunTool({"decode", SamplePath("alpha"), "-o", dir + "/link.png"}).exit_code, 0);
  EXPECT_TRUE(fs::is_symlink(dir + "/link.png"));
  EXPECT_EQ(ReadBytes(dir + "/real.png"), want);
  // A replaced file keeps its permissions.
  WriteBytes(dir + "/private.png", {'o', 'l', 'd'});
  fs::permissions(dir + "/private.png", fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_EQ(RunTool({"decode", SamplePath("alpha"), "-o", dir + "/private.png"}).exit_code, 0);
  EXPECT_EQ(fs::status(dir + "/private.png").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(ReadBytes(dir + "/private.png"), want);
  // A pipe is written to, not replaced by a file.
  std::string fifo = dir + "/pipe.png";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::vector<uint8_t> received;
  std::thread reader([&] { received = ReadBytes(fifo); });
  ToolRun piped = RunTool({"decode", SamplePath("alpha"), "-o", fifo});
  reader.join();
  EXPECT_EQ(piped.exit_code, 0) << piped.err;
  EXPECT_EQ(received, want);
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_EQ(Entries(dir), (std::vector<std::string>{"link.png", "pipe.png", "private.png",
                                                    "real.png", "want.png"}));
}

TEST(ToolOutput, AnOutputThatIsAnInputIsRefused) {
  std::string dir = ScratchDir();
  // A VELLUM file under a PNG name, and the same file through a hard link.
  std::string named_png = dir + "/p.png";
  fs::copy_file(SamplePath("photo"), named_png);
  fs::create_hard_link(named_png, dir + "/link.png");
  const std::vector<uint8_t> original = ReadBytes(named_png);
  for (const std::string& output : {named_png, dir + "/link.png"}) {
    ToolRun run = RunTool({"decode", named_png, "-o", output});
    EXPECT_EQ(run.exit_code, 1) << run.err;
    EXPECT_NE(run.err.find("the output is the input"), std::string::npos) << run.err;
    EXPECT_EQ(ReadBytes(named_png), original);
  }
  std::string stream = dir + "/s.vlm";
  fs::copy_file(SamplePath("photo"), stream);
  ToolRun pack = RunTool({"pack", "-o", stream, "--size", "8x8", "--frame", stream});
  EXPECT_NE(pack.exit_code, 0);
  EXPECT_EQ(ReadBytes(stream), original);
}

TEST(ToolOutput, BatchDecodesEveryGoodInputAndReportsTheBadOne) {
  std::string dir = ScratchDir();
  std::string broken = dir + "/broken.vlm";
  WriteBytes(broken, {'V', 'E', 'L', 'L', 'U', 'M', 0x15});
  std::string elsewhere = dir + "/sub";
  fs::create_directory(elsewhere);
  fs::copy_file(SamplePath("photo"), elsewhere + "/photo.vlm");
  std::string out = dir + "/out/";
  ToolRun run = RunTool({"decode", SamplePath("photo"), broken, SamplePath("alpha"),
                         elsewhere + "/photo.vlm", SamplePath("animation"), "-j", "3", "-o", out});
  EXPECT_EQ(run.exit_code, 1) << run.err;
  EXPECT_EQ(Entries(out), (std::vector<std::string>{"alpha.png", "animation.png", "photo.png"}));
  EXPECT_NE(run.err.find(broken + ": cannot read the image header"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(elsewhere + "/photo.vlm: " + out + "photo.png is also the output of"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("decoded 3 of 5 files, 2 failed"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find('\r'), std::string::npos) << "no progress line off a terminal";
  // Each output holds what a decode of that input alone writes.
  for (const char* name : {"photo", "alpha", "animation"}) {
    std::string alone = dir + "/" + name + ".png";
    ASSERT_EQ(RunTool({"decode", SamplePath(name), "-o", alone}).exit_code, 0);
    EXPECT_EQ(ReadBytes(out + name + ".png"), ReadBytes(alone)) << name;
  }
  // Raw outputs are named for their format; every input good: status 0.
  ToolRun raw = RunTool({"decode", SamplePath("photo"), SamplePath("alpha"), "--raw", "rgba", "-o",
                         dir + "/raw/"});
  EXPECT_EQ(raw.exit_code, 0) << raw.err;
  EXPECT_EQ(Entries(dir + "/raw"), (std::vector<std::string>{"alpha.rgba", "photo.rgba"}));
  EXPECT_NE(raw.out.find("-> " + dir + "/raw/photo.rgba"), std::string::npos) << raw.out;
}

TEST(ToolOutput, OtherFilesAreRefusedByTheirFirstBytes) {
  std::string dir = ScratchDir();
  std::string png = dir + "/p.png";
  ASSERT_EQ(RunTool({"decode", SamplePath("alpha"), "-o", png}).exit_code, 0);
  for (const std::string& input : {png, std::string("/dev/zero")}) {
    for (const char* command : {"info", "decode"}) {
      std::vector<std::string> args = {command, input};
      if (std::string(command) == "decode") {
        args.insert(args.end(), {"-o", dir + "/x.png"});
      }
      ToolRun run = RunTool(args);
      EXPECT_EQ(run.exit_code, 3) << run.err;
      EXPECT_EQ(run.err, input + ": not a VELLUM file (it does not start with \"VELLUM\")\n");
      EXPECT_LT(run.max_rss_kb, 64 << 10) << input;
    }
  }
}

TEST(ToolOutput, InputsAboveTheLimitAreRefusedNamingIt) {
  std::string dir = ScratchDir();
  // A regular file is judged by its size; a pipe that never ends (a VELLUM
  // header followed by zeros) is read only up to the limit.
  ToolRun small = RunTool({"info", "--max-input", "1000", SamplePath("photo")});
  EXPECT_EQ(small.exit_code, 1);
  EXPECT_NE(small.err.find("larger than 1000 bytes, this tool's input limit (--max-input BYTES"),
            std::string::npos)
      << small.err;
  EXPECT_EQ(RunTool({"info", "--max-input", "1000000", SamplePath("photo")}).exit_code, 0);

  std::string fifo = dir + "/endless";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::vector<uint8_t> start = ReadBytes(SamplePath("photo"));
  start.resize(64);
  std::signal(SIGPIPE, SIG_IGN);
  std::thread writer([&] {
    int fd = open(fifo.c_str(), O_WRONLY);
    std::vector<uint8_t> zeros(1 << 16);
    bool ok = write(fd, start.data(), start.size()) > 0;
    while (ok) {
      ok = write(fd, zeros.data(), zeros.size()) > 0;  // until the tool closes its end
    }
    close(fd);
  });
  ToolRun endless = RunTool({"info", "--max-input", "20000000", fifo});
  writer.join();
  EXPECT_EQ(endless.exit_code, 1);
  EXPECT_NE(endless.err.find("larger than 20000000 bytes"), std::string::npos) << endless.err;
  EXPECT_LT(endless.max_rss_kb, 80 << 10);
}

}  // namespace
}  // namespace vellum::tools::testing
