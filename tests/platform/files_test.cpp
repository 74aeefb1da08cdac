/*
 * Tests the platform file layer, each test in a fresh temporary directory that SetUp makes with
 * mkdtemp and TearDown removes whole. Failures arrive as NumberedError, and CodeOf turns them into
 * their code, or 0 when nothing throws, so the cases can be compared as numbers. The saving tests
 * install a CallPlan through ScopedSystemCalls to record or fail single system calls. CallsOf
 * renders that record as "call file" strings, in which names starting ".huemill-" read as "temp"
 * and the directory as "dir". Other tests cover listing and paging, DOS-style patterns, deletion,
 * case-insensitive lookup, free space, same-file checks and directory creation.
 */
#include "platform/files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/system_calls.h"
#include "support/small_file_system.h"
#include "support/system_call_plan.h"

namespace huemill::platform {
namespace {

namespace fs = std::filesystem;

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the XXXXXX in place, so the pattern must be a writable array; the trailing
    // slash added below lets tests append bare names.
    char pattern[] = "/tmp/huemill-files-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir = std::string(pattern) + "/";
  }
  void TearDown() override { fs::remove_all(dir); }
  void Touch(const std::string& name, const std::string& content = "x") {
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before the next line reads it.
    std::ofstream(dir + name, std::ios::binary) << content;
  }
  std::string Slurp(const std::string& name) {
    std::ifstream in(dir + name, std::ios::binary);
    // Reads the whole file as bytes; a missing file gives an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Runs `failing` and returns the code of any NumberedError it throws, or 0 if it returns
  // normally; other exceptions pass through.
  template <typename F>
  int CodeOf(F failing) {
    try {
      failing();
    } catch (const NumberedError& e) {
      return e.code();
    }
    return 0;
  }

  std::string dir;
};

TEST_F(FilesTest, OpeningFailuresRaiseTheirNumberedErrors) {
  Touch("plain");
  fs::create_directory(dir + "sub");
  struct Case {
    std::string path;
    int code;
  };
  const Case cases[] = {
      {dir + "missing.gif", 53},          // ENOENT
      {dir + "nodir/file.gif", 53},       // ENOENT on the way
      {dir + "plain/file.gif", 76},       // ENOTDIR
      {dir + "sub", 75},                  // a directory is no file
      {"", 64},                           // no name at all
      {dir + std::string(300, 'n'), 64},  // ENAMETOOLONG
  };
  for (const auto& c : cases) {
    // Only the constructor runs inside the lambda, so each case expects opening alone to throw.
    EXPECT_EQ(CodeOf([&] { InputFile file(c.path); }), c.code) << c.path;
  }
}

TEST_F(FilesTest, ReadsComeBackShortAtTheEnd) {
  Touch("five", "12345");
  InputFile file(dir + "five");
  std::uint8_t buffer[4];
  // Read fills at most the buffer's four bytes and returns the count, so the five bytes come back
  // as 4, then 1, then 0 at the end.
  EXPECT_EQ(file.Read(buffer), 4u);
  EXPECT_EQ(file.Read(buffer), 1u);
  EXPECT_EQ(file.Read(buffer), 0u);
}

TEST_F(FilesTest, OutputReplacesTheFileOnlyWhenCommitted) {
  Touch("OUT.GIF", "old");
  {
    // Writes go to a separate file, so the target keeps "old" until Commit.
    OutputFile file(dir + "OUT.GIF");
    const std::uint8_t bytes[] = {'n', 'e', 'w'};
    file.Write(bytes);
    EXPECT_EQ(Slurp("OUT.GIF"), "old");  // still the old file while writing
  }                                      // abandoned without Commit
  EXPECT_EQ(Slurp("OUT.GIF"), "old");
  {
    OutputFile file(dir + "OUT.GIF");
    const std::uint8_t bytes[] = {'n', 'e', 'w', '!'};
    file.Write(bytes);
    const std::uint8_t patch[] = {'N'};
    // WriteAt overwrites byte 0 of what was already written rather than extending it, turning
    // "new!" into "New!".
    file.WriteAt(0, patch);
    file.Commit();
  }
  EXPECT_EQ(Slurp("OUT.GIF"), "New!");
  // No temporary file is left behind either way.
  int entries = 0;
  // Only OUT.GIF remains, so neither the abandoned save nor the committed one leaves its temporary
  // file.
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++entries;
  EXPECT_EQ(entries, 1);
}

// The calls of a save in the directory, as "call file": the temporary file is "temp", the
// directory itself "dir".
std::vector<std::string> CallsOf(const huemill::testing::CallPlan& plan) {
  std::vector<std::string> calls;
  const auto named = [](const std::string& name) {
    // An empty path is the directory itself, and names with the ".huemill-" prefix are the
    // temporary file; any other name stays as it is.
    return name.empty() ? "dir" : name.rfind(".huemill-", 0) == 0 ? "temp" : name;
  };
  for (const auto& r : plan.records) {
    std::ostringstream call;
    // A rename also shows its source, as in "rename temp to OUT.GIF".
    call << r.call << ' '
         << (r.call == huemill::testing::Call::Rename ? named(r.from) + " to " : "")
         << named(r.path);
    calls.push_back(call.str());
  }
  return calls;
}

TEST_F(FilesTest, ASavedFileReachesTheDiskBeforeItsNameAndTheNameAfter) {
  Touch("OUT.GIF", "old");
  // The plan records the calls made inside dir, and ScopedSystemCalls puts it in force for as long
  // as inForce lives.
  huemill::testing::CallPlan plan(dir);
  const ScopedSystemCalls inForce(plan);
  const std::uint8_t bytes[] = {'n', 'e', 'w'};
  WriteWholeFile(dir + "OUT.GIF", bytes);
  // A power cut before the rename leaves the old file; after the rename the new one, whose
  // bytes were flushed before it took the name; the directory is flushed so the rename stays.
  EXPECT_EQ(CallsOf(plan), (std::vector<std::string>{"open temp", "write temp", "fsync temp",
                                                     "close temp", "rename temp to OUT.GIF",
                                                     "open dir", "fsync dir", "close dir"}));
  EXPECT_EQ(Slurp("OUT.GIF"), "new");

  // A scratch file is replaced whole but not flushed.
  huemill::testing::CallPlan scratch(dir);
  const ScopedSystemCalls scratchInForce(scratch);
  const std::uint8_t other[] = {'t', 'm', 'p'};
  // With Flush::No, the expected list has no fsync and no open or close of the directory.
  WriteWholeFile(dir + "temp.bld", other, Flush::No);
  EXPECT_EQ(CallsOf(scratch), (std::vector<std::string>{"open temp", "write temp", "close temp",
                                                        "rename temp to temp.bld"}));
  EXPECT_EQ(Slurp("temp.bld"), "tmp");
}

TEST_F(FilesTest, TheDirectoryFlushRefusedOrFailing) {
  // The file has its new name by then: a file system that cannot flush a directory (EINVAL), or
  // a directory that cannot be opened, is no failure; an I/O error is reported, the new file kept.
  struct Case {
    huemill::testing::Call call;
    int error;
    int code;
  };
  using huemill::testing::Call;
  // Directory fsync refused with EINVAL, and a failed open or close of the directory, all give
  // code 0; only EIO on the directory fsync is reported, as 57.
  const Case cases[] = {{Call::Sync, EINVAL, 0},
                        {Call::Sync, EIO, 57},
                        {Call::Open, EACCES, 0},
                        {Call::Close, EIO, 0}};
  for (const Case& c : cases) {
    // Each case starts again from "old", because the previous case replaced it.
    Touch("OUT.GIF", "old");
    huemill::testing::CallPlan plan(dir);
    plan.FailAt(c.call, 2, c.error);  // the second of its kind: the directory's
    const ScopedSystemCalls inForce(plan);
    const std::uint8_t bytes[] = {'n', 'e', 'w'};
    EXPECT_EQ(CodeOf([&] { WriteWholeFile(dir + "OUT.GIF", bytes); }), c.code)
        << c.call << ' ' << c.error;
    // Whatever the directory step does, the rename has already happened, so the new content stays
    // and no temporary file is left.
    EXPECT_EQ(Slurp("OUT.GIF"), "new") << c.call << ' ' << c.error;
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1)
        << c.call << ' ' << c.error;
  }
}

TEST_F(FilesTest, NewFilesTakeTheUmaskAndReplacedFilesKeepTheirMode) {
  struct Case {
    mode_t umask;
    int oldMode;           // -1: no file of that name yet
    mode_t temporaryMode;  // while it is written
    mode_t savedMode;
  };
  // A new file gets its mode from the umask (022 gives 0644). A replaced file keeps its old mode
  // (0755 stays 0755 even under 077), while the temporary file still follows the umask.
  const Case cases[] = {
      {022, -1, 0644, 0644},   {077, -1, 0600, 0600},   {002, -1, 0664, 0664},
      {022, 0600, 0644, 0600}, {077, 0755, 0600, 0755}, {022, 0444, 0644, 0444},
  };
  const auto modeOf = [](const std::string& path) {
    // Keeps only the permission bits, dropping the file type.
    return fs::status(path).permissions() & fs::perms::mask;
  };
  for (const Case& c : cases) {
    fs::remove(dir + "OUT.GIF");
    if (c.oldMode >= 0) {
      Touch("OUT.GIF", "old");
      fs::permissions(dir + "OUT.GIF", static_cast<fs::perms>(c.oldMode));
    }
    // The umask is per process, so each case restores the previous one before checking.
    const mode_t previous = ::umask(c.umask);
    {
      OutputFile file(dir + "OUT.GIF");
      for (const auto& entry : fs::directory_iterator(dir)) {
        // Only the temporary file, named with the ".huemill-" prefix, is checked, not the old
        // OUT.GIF.
        if (entry.path().filename().string().rfind(".huemill-", 0) != 0) continue;
        EXPECT_EQ(modeOf(entry.path()), static_cast<fs::perms>(c.temporaryMode))
            << std::oct << c.umask << ' ' << c.oldMode;
      }
      file.Commit();
    }
    ::umask(previous);
    EXPECT_EQ(modeOf(dir + "OUT.GIF"), static_cast<fs::perms>(c.savedMode))
        << std::oct << c.umask << ' ' << c.oldMode;
  }
}

TEST_F(FilesTest, CreatingInAMissingDirectoryIsPathNotFound) {
  EXPECT_EQ(CodeOf([&] { OutputFile file(dir + "nowhere/OUT.GIF"); }), 53);
  EXPECT_EQ(CodeOf([&] { OutputFile file(dir); }), 64);  // a directory, no name
}

TEST_F(FilesTest, AFullFileSystemIsDiskFullAndLeavesNoFile) {
  huemill::testing::SmallFileSystem small("size=64k");
  // Skips the test when the 64k file system cannot be mounted.
  HM_MOUNT_OR_SKIP(small);
  const std::string target = small.Path() + "BIG.GIF";
  // 256 KiB is four times the file system's size, so the save must fail somewhere between Write
  // and Commit.
  const std::vector<std::uint8_t> bytes(256 * 1024, 0x55);
  EXPECT_EQ(CodeOf([&] {
              OutputFile file(target);
              file.Write(bytes);
              file.Commit();
            }),
            61);
  EXPECT_FALSE(fs::exists(target));
  // Not even a temporary file may remain.
  EXPECT_TRUE(fs::is_empty(small.Path()));
}

TEST_F(FilesTest, AReadOnlyMountIsPermissionDenied) {
  huemill::testing::SmallFileSystem readOnly("size=64k");
  HM_MOUNT_OR_SKIP(readOnly);
  if (!readOnly.MakeReadOnly()) GTEST_SKIP() << "cannot remount read-only";
  // An empty write, so the failure comes from creating the file and not from lack of space.
  EXPECT_EQ(CodeOf([&] { WriteWholeFile(readOnly.Path() + "OUT.GIF", {}); }), 70);
}

TEST_F(FilesTest, ListingHasOrdinaryVisibleFilesSortedWithoutRegardToCase) {
  for (const char* name : {"b.GIF", "A.gif", "c.gif", ".hidden.gif", "notes.txt", "Zeta.Gif"}) {
    Touch(name);
  }
  fs::create_directory(dir + "dir.gif");
  // Hidden names, other extensions and directories are dropped, and the order ignores case, so
  // "A.gif" precedes "b.GIF" and "Zeta.Gif" comes last.
  EXPECT_EQ(ListMatchingFiles(dir, "*.gif"),
            (std::vector<std::string>{"A.gif", "b.GIF", "c.gif", "Zeta.Gif"}));
  EXPECT_TRUE(ListMatchingFiles(dir, "*.bld").empty());
  // A missing directory, or a file used as one, gives an empty list rather than an error.
  EXPECT_TRUE(ListMatchingFiles(dir + "nowhere/", "*.gif").empty());
  EXPECT_TRUE(ListMatchingFiles(dir + "b.GIF/", "*").empty());
}

TEST_F(FilesTest, PagesOfTheListingFollowEachOtherInItsOrder) {
  // Names equal but for case, a link to a file and one to a directory, and others that do not
  // match: every page size, chained from each page's last name, gives the whole listing.
  for (const char* name : {"b.gif", "B.gif", "a.GIF", "A.gif", "c.gif", "C.GIF", "d.gif", "e.txt",
                           ".f.gif", "g.gif", "h.gif", "i.gif"}) {
    Touch(name);
  }
  fs::create_directory(dir + "dir.gif");
  fs::create_symlink(dir + "c.gif", dir + "link.gif");
  fs::create_symlink(dir + "dir.gif", dir + "dirlink.gif");
  const std::vector<std::string> whole = ListMatchingFiles(dir, "*.gif");
  // Names equal but for case sort capital first ("A.gif" before "a.GIF", "B.gif" before "b.gif").
  // The link to a file is listed; the link to a directory is not.
  ASSERT_EQ(whole, (std::vector<std::string>{"A.gif", "a.GIF", "B.gif", "b.gif", "C.GIF", "c.gif",
                                             "d.gif", "g.gif", "h.gif", "i.gif", "link.gif"}));
  // Count 1 makes every case tie fall on a page boundary, 11 equals the whole listing and 59
  // exceeds it.
  for (const std::size_t count : {1, 2, 3, 4, 10, 11, 59}) {
    std::vector<std::string> paged;
    std::vector<std::string> page = ListMatchingFilesAfter(dir, "*.gif", nullptr, count);
    // Each page starts after the last name collected so far, so that key must separate case-equal
    // names such as "A.gif" and "a.GIF"; the loop ends on the first empty page.
    for (; !page.empty(); page = ListMatchingFilesAfter(dir, "*.gif", &paged.back(), count)) {
      EXPECT_LE(page.size(), count);
      paged.insert(paged.end(), page.begin(), page.end());
    }
    EXPECT_EQ(paged, whole) << count;
  }
  // A page size of 0 gives an empty page.
  EXPECT_TRUE(ListMatchingFilesAfter(dir, "*.gif", nullptr, 0).empty());
}

TEST_F(FilesTest, PatternsMatchLikeDosWithoutRegardToCase) {
  struct Case {
    const char* name;
    const char* pattern;
    bool matches;
  };
  // `?` matches exactly one character and `*` any run, including none (".gif"); the whole name
  // must match ("a.gif.bak" fails), and case is ignored.
  const Case cases[] = {
      {"REDPLANE.PCX", "???PLANE.PCX", true},
      {"redplane.pcx", "???PLANE.PCX", true},
      {"XXXPLANE.PCX", "???PLANE.PCX", true},
      {"REDDPLANE.PCX", "???PLANE.PCX", false},
      {"PLANE.PCX", "???PLANE.PCX", false},
      {"a.gif", "*.gif", true},
      {"a.gif.bak", "*.gif", false},
      {"gif", "*.gif", false},
      {".gif", "*.gif", true},
      {"x.y.GIF", "*.gif", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MatchesPattern(c.name, c.pattern), c.matches) << c.name << " ~ " << c.pattern;
  }
}

TEST_F(FilesTest, DeleteMatchingRemovesOnlyMatchingFiles) {
  for (const char* name : {"REDPLANE.PCX", "abcplane.pcx", "KEEP.PCX", "XPLANE.PCX"}) Touch(name);
  DeleteMatching(dir, "???PLANE.PCX");
  EXPECT_FALSE(fs::exists(dir + "REDPLANE.PCX"));
  EXPECT_FALSE(fs::exists(dir + "abcplane.pcx"));
  EXPECT_TRUE(fs::exists(dir + "KEEP.PCX"));
  EXPECT_TRUE(fs::exists(dir + "XPLANE.PCX"));
  // Unlike listing, deleting in a missing directory is an error (53).
  EXPECT_EQ(CodeOf([&] { DeleteMatching(dir + "nowhere/", "*.PCX"); }), 53);
}

TEST_F(FilesTest, PartnerNamesAreFoundWithoutRegardToCase) {
  Touch("Picture.plt");
  Touch("exact.PLT");
  Touch("EXACT.plt");
  // Returns the spelling found in the directory; with two case variants present, the exactly
  // spelled "exact.PLT" is returned.
  EXPECT_EQ(FindNameIgnoringCase(dir, "Picture.PLT"), "Picture.plt");
  EXPECT_EQ(FindNameIgnoringCase(dir, "exact.PLT"), "exact.PLT");
  EXPECT_EQ(FindNameIgnoringCase(dir, "other.PLT"), "");
  EXPECT_TRUE(FileExists(dir + "Picture.plt"));
  // FileExists compares names exactly and is false for a directory.
  EXPECT_FALSE(FileExists(dir + "Picture.PLT"));
  EXPECT_FALSE(FileExists(dir));
}

TEST_F(FilesTest, FreeSpaceOfAMissingDirectoryIsItsParents) {
  const double here = DiskFreeBytes(dir);
  EXPECT_GT(here, 0.0);
  // A missing directory reports its nearest existing parent's free space; the 1% margin allows for
  // free space changing between the two calls.
  EXPECT_NEAR(DiskFreeBytes(dir + "not/yet/there/"), here, here * 0.01);
}

TEST_F(FilesTest, SameFileComparesTheFileNotTheName) {
  Touch("a.png");
  Touch("b.png");
  fs::create_hard_link(dir + "a.png", dir + "hard.png");
  fs::create_symlink(dir + "a.png", dir + "soft.png");
  fs::create_directory(dir + "sub");
  struct Case {
    std::string first, second;
    bool same;
  };
  const Case cases[] = {
      {dir + "a.png", dir + "a.png", true},
      {dir + "a.png", dir + "sub/../a.png", true},
      {dir + "a.png", dir + "hard.png", true},
      {dir + "soft.png", dir + "a.png", true},
      {dir + "a.png", dir + "b.png", false},
      {dir + "a.png", dir + "missing.png", false},
      {dir + "missing.png", dir + "missing.png", false},
  };
  // Files are compared by identity: the same name, a ".." path, a hard link and a symbolic link
  // all match, while a missing file matches nothing, not even itself.
  for (const Case& c : cases)
    EXPECT_EQ(SameFile(c.first, c.second), c.same) << c.first << " " << c.second;
}

TEST_F(FilesTest, MakeDirectoryAcceptsAnExistingOneOnly) {
  MakeDirectory(dir + "planes");
  EXPECT_TRUE(fs::is_directory(dir + "planes"));
  MakeDirectory(dir + "planes");  // there already
  Touch("file");
  // An existing non-directory gives kFileAlreadyExists, and a missing parent gives kFileNotFound,
  // since MakeDirectory does not create parents.
  EXPECT_EQ(CodeOf([&] { MakeDirectory(dir + "file"); }), kFileAlreadyExists);
  EXPECT_EQ(CodeOf([&] { MakeDirectory(dir + "missing/planes"); }), kFileNotFound);
}

TEST_F(FilesTest, MakeDirectoriesMakesTheMissingOnesAbove) {
  MakeDirectories(dir + "a/b/c/");
  EXPECT_TRUE(fs::is_directory(dir + "a/b/c"));
  MakeDirectories(dir + "a/b");  // there already
  Touch("file");
  EXPECT_EQ(CodeOf([&] { MakeDirectories(dir + "file"); }), kFileAlreadyExists);
  // A file in the middle of the path gives some error, and nothing is created below it.
  EXPECT_NE(CodeOf([&] { MakeDirectories(dir + "file/planes/"); }), 0);
  EXPECT_FALSE(fs::exists(dir + "file/planes"));
}

}  // namespace
}  // namespace huemill::platform
