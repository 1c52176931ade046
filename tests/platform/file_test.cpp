/*
 * Checks platform::File and the free file helpers against real files, folders, FIFOs and symbolic
 * links that each test builds with POSIX calls inside its own TempDir. The File tests cover which
 * names OpenRead accepts, sequential reads against positioned ReadAt, permission bits, how Create
 * differs from CreateNew, and size-limit failures. They also cover what a moved-from or reassigned
 * File keeps. The free-function tests cover existence queries, CopyFileOverwrite, the counting
 * name search behind FreeFileName, CreateFreshFile and CreateFreshLink, and SubFolderNames.
 * Results are read back through the support helpers and stat/lstat, so each check looks at the
 * disk and not only at the wrapper's own answer.
 */
#include "platform/file.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/file_size_limit.h"
#include "tests/support/file_util.h"
#include "tests/support/temp_dir.h"

namespace {

using platform::File;
using testsupport::TempDir;

// Follows symbolic links, as stat does, and keeps only the permission, set-id and sticky bits. For
// example, a regular file set to 0751 has st_mode 0100751, and the 07777 mask leaves 0751. A name
// that stat cannot reach reads as 0.
mode_t ModeOf(const std::string &path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return 0;
    return st.st_mode & 07777;
}

TEST(File, OpenReadAcceptsOnlyRegularFiles) {
    TempDir folder;
    testsupport::WriteFile(folder.File("plain"), "12345");
    ASSERT_EQ(mkdir((folder.File("dir")).c_str(), 0755), 0);
    ASSERT_EQ(mkfifo((folder.File("fifo")).c_str(), 0644), 0);
    // The link target "plain" is relative, so it resolves against the link's own folder and names
    // the regular file beside it.
    ASSERT_EQ(symlink("plain", (folder.File("link")).c_str()), 0);

    File plain = File::OpenRead(folder.File("plain"));
    ASSERT_TRUE(plain.IsOpen());
    EXPECT_EQ(plain.Size(), 5);
    // The link is followed to a regular file and accepted, so only what the name finally resolves
    // to is judged.
    EXPECT_TRUE(File::OpenRead(folder.File("link")).IsOpen());
    // A FIFO is refused like a missing name or a folder; if OpenRead blocked on it the way a plain
    // open() does, this test would hang instead of failing.
    for (const char *name : {"missing", "dir", "fifo"}) EXPECT_FALSE(File::OpenRead(folder.File(name)).IsOpen()) << name;
}

TEST(File, ReadStopsAtTheEnd) {
    TempDir folder;
    testsupport::WriteFile(folder.File("f"), "abcdef");
    File f = File::OpenRead(folder.File("f"));
    char buffer[16] = {};
    EXPECT_EQ(f.Read(buffer, 4), 4);
    // Only 2 of the 6 bytes remain, so asking for 10 returns the short count 2 and not an error.
    // The zeroed buffer lets the string below end after byte 6.
    EXPECT_EQ(f.Read(buffer + 4, 10), 2);
    EXPECT_EQ(std::string(buffer), "abcdef");
    // At end of file Read returns 0, which is not a failure.
    EXPECT_EQ(f.Read(buffer, 10), 0);
    // Seek returns the resulting offset from the start, so the next two-byte read gets "bc".
    EXPECT_EQ(f.Seek(1, SEEK_SET), 1);
    EXPECT_EQ(f.Read(buffer, 2), 2);
    EXPECT_EQ(std::string(buffer, 2), "bc");
}

// One positioned read against the six bytes "abcdef"; read is -1 where ReadAt must fail, and label
// becomes the generated test name.
struct ReadAtCase {
    const char *label;
    int64_t offset;
    size_t count;
    int64_t read;          // what ReadAt returns
    const char *expected;  // the bytes read
};

// gtest prints a parameter through this overload in failure output, so a row shows as its label
// alone.
void PrintTo(const ReadAtCase &c, std::ostream *os) { *os << c.label; }

// Offset 4 with count 10 finds only 2 bytes left and returns 2 ("ef"). An offset at or past 6
// returns 0, a negative offset -1, and a zero count 0.
const ReadAtCase kReadAts[] = {
    {"FromTheStart", 0, 3, 3, "abc"},
    {"InTheMiddle", 2, 3, 3, "cde"},
    {"ShortAtTheEnd", 4, 10, 2, "ef"},
    {"AtTheEnd", 6, 4, 0, ""},
    {"PastTheEnd", 100, 4, 0, ""},
    {"NegativeOffset", -1, 4, -1, ""},
    {"Nothing", 3, 0, 0, ""},
};

class FileReadAt : public ::testing::TestWithParam<ReadAtCase> {};

// Positioned reads leave the sequential position alone: several threads
// read the data file this way at once.
TEST_P(FileReadAt, ReadsWhereAskedAndKeepsThePosition) {
    const ReadAtCase &c = GetParam();
    TempDir folder;
    testsupport::WriteFile(folder.File("f"), "abcdef");
    File f = File::OpenRead(folder.File("f"));
    ASSERT_TRUE(f.IsOpen());
    char first = 0;
    // Consuming 'a' first moves the sequential position to 1, so reading 'b' afterwards proves
    // ReadAt neither used nor moved it.
    ASSERT_EQ(f.Read(&first, 1), 1);
    char buffer[16] = {};
    EXPECT_EQ(f.ReadAt(c.offset, buffer, c.count), c.read);
    // For the -1 and 0 rows the compared string is empty; the ternary keeps -1 from becoming a
    // huge size_t length.
    EXPECT_EQ(std::string(buffer, c.read > 0 ? static_cast<size_t>(c.read) : 0), c.expected);
    char next = 0;
    EXPECT_EQ(f.Read(&next, 1), 1);
    EXPECT_EQ(next, 'b');
}

// The lambda names each instance after its row, for example
// Cases/FileReadAt.ReadsWhereAskedAndKeepsThePosition/PastTheEnd, so labels must stay valid
// identifiers.
INSTANTIATE_TEST_SUITE_P(Cases, FileReadAt, ::testing::ValuesIn(kReadAts),
                         [](const auto &info) { return std::string(info.param.label); });

TEST(File, ReadAtOnAClosedFileFails) {
    // A default-constructed File is closed, and ReadAt and PermissionBits are callable on a const
    // one.
    const File closed;
    char buffer[4];
    EXPECT_EQ(closed.ReadAt(0, buffer, 4), -1);
}

TEST(File, PermissionBitsReadAndSet) {
    TempDir folder;
    File f = File::Create(folder.File("f"));
    ASSERT_TRUE(f.IsOpen());
    // Owner, group and other get different digits, so a swapped field cannot pass. The value is
    // checked through File and again through stat on the name.
    ASSERT_TRUE(f.SetPermissionBits(0751));
    EXPECT_EQ(f.PermissionBits(), 0751);
    EXPECT_EQ(ModeOf(folder.File("f")), 0751u);
    const File closed;
    EXPECT_EQ(closed.PermissionBits(), -1);
}

TEST(File, CreateEmptiesAndCreateNewNeverReplaces) {
    TempDir folder;
    const std::string path = folder.File("f");
    testsupport::WriteFile(path, "old contents");
    {
        // Create on an existing name keeps the name but empties the file, so Size is 0 before
        // anything is written.
        File f = File::Create(path);
        ASSERT_TRUE(f.IsOpen());
        EXPECT_EQ(f.Size(), 0);
        EXPECT_TRUE(f.WriteAll("new", 3));
        // Close reports success; the file is closed before its contents are read back through the
        // path.
        EXPECT_TRUE(f.Close());
    }
    EXPECT_EQ(testsupport::ReadFileString(path), "new");

    EXPECT_FALSE(File::CreateNew(path).IsOpen());
    ASSERT_EQ(symlink("nowhere", (folder.File("dangling")).c_str()), 0);
    // CreateNew must not follow a dangling link and create its target, which the next line
    // confirms by finding no "nowhere".
    EXPECT_FALSE(File::CreateNew(folder.File("dangling")).IsOpen());
    EXPECT_FALSE(std::filesystem::exists(folder.File("nowhere")));
    EXPECT_TRUE(File::CreateNew(folder.File("fresh")).IsOpen());
    EXPECT_EQ(testsupport::ReadFileString(path), "new");

    // A missing parent folder, or a name ending in '/', cannot be created as a file.
    EXPECT_FALSE(File::Create(folder.File("missing/f")).IsOpen());
    EXPECT_FALSE(File::Create(folder.path() + "/").IsOpen());
}

TEST(File, WritePastSizeLimitFailsAndTruncateCutsBack) {
    TempDir folder;
    File f = File::Create(folder.File("f"));
    ASSERT_TRUE(f.WriteAll("0123456789", 10));
    {
        // A 15-byte limit with 10 bytes already written means the second 10-byte write would reach
        // 20 bytes, so WriteAll must return false.
        testsupport::FileSizeLimit limit(15);
        EXPECT_FALSE(f.WriteAll("0123456789", 10));
    }
    // The limit object has ended at the closing brace, so Truncate runs unrestricted and leaves
    // the first ten bytes.
    EXPECT_TRUE(f.Truncate(10));
    EXPECT_EQ(f.Size(), 10);
}

// Under a shell's file-size limit the kernel would end the process with
// SIGXFSZ; the write must fail instead, leaving the file as it was.
TEST(File, WritePastSizeLimitFailsWithoutTheSignal) {
    TempDir folder;
    const std::string path = folder.File("f");
    // The lambda's result is the exit code compared below. It is 1 if the first write fails, 2 if
    // the over-limit write is not refused with EFBIG or the five-byte write fails, and 0
    // otherwise.
    const int code = testsupport::ExitCodeUnderSizeLimit(15, [&] {
        File f = File::Create(path);
        if (!f.WriteAll("0123456789", 10)) return 1;
        // errno is read straight after the refused WriteAll, before any other call can change it.
        const bool refused = !f.WriteAll("0123456789", 10) && errno == EFBIG;
        // Up to the limit exactly is still allowed.
        return refused && f.WriteAll("abcde", 5) ? 0 : 2;
    });
    EXPECT_EQ(code, 0);
    // 10 + 5 bytes is exactly the 15-byte limit, and "abcde" directly after the digits shows the
    // refused write added nothing.
    EXPECT_EQ(testsupport::ReadFileString(path), "0123456789abcde");
}

TEST(File, MovedFromFileIsClosed) {
    TempDir folder;
    testsupport::WriteFile(folder.File("f"), "x");
    File a = File::OpenRead(folder.File("f"));
    // The descriptor number is kept before the move to check that b took over this very
    // descriptor.
    const int fd = a.Descriptor();
    File b = std::move(a);
    EXPECT_FALSE(a.IsOpen());
    EXPECT_EQ(b.Descriptor(), fd);
    // Move-assigning a closed File into b must close the descriptor b held; fcntl returning -1
    // shows it is gone.
    b = File();
    EXPECT_FALSE(b.IsOpen());
    EXPECT_EQ(fcntl(fd, F_GETFD), -1);  // the descriptor went with the assignment
    // Close on a File that is already closed still reports true.
    EXPECT_TRUE(b.Close());
}

TEST(FileQueries, KindsOfNames) {
    TempDir folder;
    testsupport::WriteFile(folder.File("plain"), "x");
    ASSERT_EQ(mkdir((folder.File("dir")).c_str(), 0755), 0);
    ASSERT_EQ(symlink("nowhere", (folder.File("dangling")).c_str()), 0);
    // FileExists counts the dangling link itself as a name, while IsRegularFile and IsDirectory
    // both report false for it.
    struct {
        const char *name;
        bool exists, regular, directory;
    } const cases[] = {
        {"plain", true, true, false},
        {"dir", true, false, true},
        {"dangling", true, false, false},
        {"missing", false, false, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(platform::FileExists(folder.File(c.name)), c.exists) << c.name;
        EXPECT_EQ(platform::IsRegularFile(folder.File(c.name)), c.regular) << c.name;
        EXPECT_EQ(platform::IsDirectory(folder.File(c.name)), c.directory) << c.name;
    }
    // DeleteFile succeeds once and reports false when the name is already gone.
    EXPECT_TRUE(platform::DeleteFile(folder.File("plain")));
    EXPECT_FALSE(platform::DeleteFile(folder.File("plain")));
}

TEST(CopyFileOverwrite, ReplacesDestinationAndKeepsModeBits) {
    TempDir folder;
    const std::string src = folder.File("zelfin.exx"), dst = folder.File("update.exe");
    testsupport::WriteFile(src, std::string(200000, 'e') + "end");  // more than one copy buffer
    ASSERT_EQ(chmod(src.c_str(), 0755), 0);
    testsupport::WriteFile(dst, "an older, longer file that must vanish completely");
    // The destination starts at 0600 and the source at 0755, so the 0755 found afterwards comes
    // from the source. The older destination is longer, so leftover bytes would show in the
    // content comparison.
    ASSERT_EQ(chmod(dst.c_str(), 0600), 0);

    ASSERT_TRUE(platform::CopyFileOverwrite(src, dst));
    EXPECT_EQ(testsupport::ReadFileString(dst), testsupport::ReadFileString(src));
    EXPECT_EQ(ModeOf(dst), 0755u);
    // Exactly two entries means the copy left no working file beside the destination.
    EXPECT_EQ(folder.List().size(), 2u);
}

TEST(CopyFileOverwrite, FailureLeavesDestinationAndNoWorkingFile) {
    TempDir folder;
    const std::string src = folder.File("src"), dst = folder.File("dst");
    testsupport::WriteFile(dst, "old");
    ASSERT_EQ(mkdir((folder.File("dir")).c_str(), 0755), 0);

    // A missing source and a folder as source both fail before the destination is touched.
    EXPECT_FALSE(platform::CopyFileOverwrite(folder.File("missing"), dst));
    EXPECT_FALSE(platform::CopyFileOverwrite(folder.File("dir"), dst));

    testsupport::WriteFile(src, std::string(5000, 's'));
    EXPECT_FALSE(platform::CopyFileOverwrite(src, folder.File("missing/dst")));
    EXPECT_FALSE(platform::CopyFileOverwrite(src, folder.File("dir")));  // a folder is not replaced
    {
        // With a 1000-byte limit the 5000-byte copy fails partway. The checks below show "old"
        // kept and only src, dst and dir left.
        testsupport::FileSizeLimit limit(1000);
        EXPECT_FALSE(platform::CopyFileOverwrite(src, dst));
    }
    EXPECT_EQ(testsupport::ReadFileString(dst), "old");
    EXPECT_TRUE(platform::IsDirectory(folder.File("dir")));
    EXPECT_EQ(folder.List().size(), 3u);  // src, dst, dir
}

TEST(FreeFileName, CountsUpPastEveryTakenName) {
    TempDir folder;
    const std::string f = folder.path() + "/";
    EXPECT_EQ(platform::FreeFileName(f, "temp", ".bmp"), f + "temp.bmp");
    // The folder need not exist: the first candidate, folder + name + extension, is returned when
    // nothing holds it.
    EXPECT_EQ(platform::FreeFileName(f + "missing/", "temp", ""), f + "missing/temp");

    testsupport::WriteFile(f + "temp.bmp", "");
    EXPECT_EQ(platform::FreeFileName(f, "temp", ".bmp"), f + "temp-1.bmp");
    ASSERT_EQ(mkdir((f + "temp-1.bmp").c_str(), 0755), 0);
    ASSERT_EQ(symlink("nowhere", (f + "temp-2.bmp").c_str()), 0);
    // The regular file, the folder and the dangling link each count as taken, so counting goes
    // past -1 and -2 to -3.
    EXPECT_EQ(platform::FreeFileName(f, "temp", ".bmp"), f + "temp-3.bmp");
    // With no extension, "temp" itself is free even though "temp.bmp" and its numbered forms are
    // taken.
    EXPECT_EQ(platform::FreeFileName(f, "temp", ""), f + "temp");
}

TEST(CreateFreshFile, NeverFollowsOrEmptiesWhatHoldsTheName) {
    TempDir folder;
    const std::string f = folder.path() + "/";
    testsupport::WriteFile(f + "victim", "keep");
    // "tmp.bmp" links to a real file, "tmp-1.bmp" dangles and "tmp-2.bmp" is a plain file, so the
    // only acceptable first free name is "tmp-3.bmp".
    ASSERT_EQ(symlink((f + "victim").c_str(), (f + "tmp.bmp").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", (f + "tmp-1.bmp").c_str()), 0);
    testsupport::WriteFile(f + "tmp-2.bmp", "user");

    platform::FreshFile fresh = platform::CreateFreshFile(f, "tmp", ".bmp");
    ASSERT_TRUE(fresh.file.IsOpen());
    EXPECT_EQ(fresh.path, f + "tmp-3.bmp");
    ASSERT_TRUE(fresh.file.WriteAll("new", 3));
    fresh.file.Close();
    // The victim, the user's file and the dangling target are all unchanged, so no taken name was
    // followed, emptied or created through.
    EXPECT_EQ(testsupport::ReadFileString(f + "victim"), "keep");
    EXPECT_EQ(testsupport::ReadFileString(f + "tmp-2.bmp"), "user");
    EXPECT_FALSE(platform::IsRegularFile(f + "nowhere"));
    EXPECT_EQ(testsupport::ReadFileString(f + "tmp-3.bmp"), "new");

    // In a missing folder CreateFreshFile returns a closed file with an empty path.
    platform::FreshFile none = platform::CreateFreshFile(f + "missing/", "tmp", ".bmp");
    EXPECT_FALSE(none.file.IsOpen());
    EXPECT_TRUE(none.path.empty());
}

TEST(CreateFreshLink, NamesTheSameFileWithoutTouchingWhatHoldsTheName) {
    TempDir folder;
    const std::string f = folder.path() + "/";
    testsupport::WriteFile(f + "photo.jpg", "old bytes");
    testsupport::WriteFile(f + "victim", "keep");
    ASSERT_EQ(symlink((f + "victim").c_str(), (f + "new.tmp").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", (f + "new-1.tmp").c_str()), 0);
    // "shown.jpg" is a symbolic link to the picture, and the new name must end up on the picture's
    // own file and not on the link.
    ASSERT_EQ(symlink((f + "photo.jpg").c_str(), (f + "shown.jpg").c_str()), 0);

    const std::string link = platform::CreateFreshLink(f, "new", ".tmp", f + "shown.jpg");
    ASSERT_EQ(link, f + "new-2.tmp");
    EXPECT_EQ(testsupport::ReadFileString(link), "old bytes");
    EXPECT_EQ(testsupport::ReadFileString(f + "victim"), "keep");
    EXPECT_FALSE(platform::IsRegularFile(f + "nowhere"));
    // The symbolic link was followed: the new name is the picture's own file.
    struct stat picture {}, linked {};
    ASSERT_EQ(stat((f + "photo.jpg").c_str(), &picture), 0);
    ASSERT_EQ(lstat(link.c_str(), &linked), 0);
    EXPECT_TRUE(S_ISREG(linked.st_mode));
    // The same inode and a regular file under lstat mean a hard link to photo.jpg was made.
    EXPECT_EQ(linked.st_ino, picture.st_ino);
    // Replacing the new name leaves the old one as it was.
    testsupport::WriteFile(f + "made", "new bytes");
    // rename replaces only the new directory entry, so photo.jpg keeps its old bytes.
    ASSERT_EQ(rename((f + "made").c_str(), link.c_str()), 0);
    EXPECT_EQ(testsupport::ReadFileString(f + "photo.jpg"), "old bytes");

    // A missing target, or a missing folder for the new name, gives an empty string.
    EXPECT_EQ(platform::CreateFreshLink(f, "x", ".tmp", f + "missing.jpg"), "");
    EXPECT_EQ(platform::CreateFreshLink(f + "missing/", "x", ".tmp", f + "photo.jpg"), "");
}

// Folders only (a link to one counts, a dangling one and files do not),
// without "." and "..", with or without the final '/', cut at the limit.
TEST(SubFolderNames, ListsFoldersOnlyUpToTheLimit) {
    TempDir dir;
    for (const char *name : {"a", "b", "写真"}) ASSERT_EQ(mkdir(dir.File(name).c_str(), 0755), 0);
    testsupport::WriteFile(dir.File("file.jpg"), std::string("x"));
    ASSERT_EQ(symlink(dir.File("a").c_str(), dir.File("to-a").c_str()), 0);
    ASSERT_EQ(symlink(dir.File("gone").c_str(), dir.File("dangling").c_str()), 0);
    // The listing order is not fixed, so results are sorted before comparing.
    const auto sorted = [](std::vector<std::string> names) {
        std::sort(names.begin(), names.end());
        return names;
    };
    // std::string compares bytes as unsigned char, so the UTF-8 name "写真" sorts after the ASCII
    // names.
    const std::vector<std::string> all{"a", "b", "to-a", "写真"};
    EXPECT_EQ(sorted(platform::SubFolderNames(dir.path(), 100)), all);
    EXPECT_EQ(sorted(platform::SubFolderNames(dir.path() + "/", 100)), all);
    // A limit of 2 against four folders returns exactly two names.
    EXPECT_EQ(platform::SubFolderNames(dir.path(), 2).size(), 2u);
    // A path naming a file, or nothing at all, yields an empty list.
    EXPECT_TRUE(platform::SubFolderNames(dir.File("file.jpg"), 100).empty());
    EXPECT_TRUE(platform::SubFolderNames(dir.File("missing"), 100).empty());
}

}  // namespace
