/*
 * Tests the package data file: a writer that empties the file when it opens, appends blobs back to
 * back and tracks the total size, and a reader that hands out the next bytes in order. A failed or
 * refused append leaves both the size and the file as they were, so the next blob starts where the
 * failed one would have. The reader refuses zero, negative and over-long lengths without consuming
 * anything. A missing file or a folder gives a reader that is not open. Two helpers turn text into
 * the byte buffers the classes take and back.
 */
#include "package/data_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>

#include "package/package_files.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/file_util.h"
#include "tests/support/temp_dir.h"

namespace {

using package::DataFileReader;
using package::DataFileWriter;
using Result = DataFileWriter::AppendResult;
using testsupport::TempDir;

Result Append(DataFileWriter &writer, std::string_view bytes) {
    return writer.Append(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
}

std::optional<std::string> ReadNext(DataFileReader &reader, int32_t length) {
    const auto bytes = reader.ReadNext(length);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

class DataFile : public ::testing::Test {
protected:
    // A reader over a data file holding exactly these bytes.
    DataFileReader ReaderOver(std::string_view bytes) {
        testsupport::WriteFile(path, std::string(bytes));
        return DataFileReader(path);
    }

    TempDir folder;
    // Declared after folder, so folder already exists when path is built from it.
    const std::string path = folder.File(package::kDataFileName);
};

TEST_F(DataFile, WriterAppendsBlobsBackToBack) {
    // Old contents come first, so the test shows that opening the writer empties the file.
    testsupport::WriteFile(path, "an earlier package's data");
    DataFileWriter writer(path);
    ASSERT_TRUE(writer.IsOpen());
    EXPECT_EQ(writer.Size(), 0);
    EXPECT_EQ(testsupport::ReadFileString(path), "");

    // The size after each append is cumulative: 5, then 5 + 3 = 8, then 8 + 10 = 18.
    const std::pair<std::string_view, int64_t> blobs[] = {{"first", 5}, {"2nd", 8}, {"third blob", 18}};
    for (auto [blob, sizeAfter] : blobs) {
        EXPECT_EQ(Append(writer, blob), Result::Appended);
        EXPECT_EQ(writer.Size(), sizeAfter);
    }
    EXPECT_TRUE(writer.Close());
    EXPECT_EQ(testsupport::ReadFileString(path), "first2ndthird blob");
}

TEST_F(DataFile, WriterFailedAppendLeavesThePreviousSize) {
    DataFileWriter writer(path);
    ASSERT_EQ(Append(writer, "0123456789"), Result::Appended);
    {
        // Five of the next ten bytes fit: the write comes back short.
        testsupport::FileSizeLimit limit(15);
        EXPECT_EQ(Append(writer, "abcdefghij"), Result::WriteFailed);
    }
    // None of the failed ten bytes remain; the five that fit were dropped too, so size and file
    // stay at ten.
    EXPECT_EQ(writer.Size(), 10);
    EXPECT_EQ(testsupport::ReadFileString(path), "0123456789");

    // The next blob starts where the failed one would have.
    EXPECT_EQ(Append(writer, "xyz"), Result::Appended);
    EXPECT_EQ(writer.Size(), 13);
    EXPECT_EQ(testsupport::ReadFileString(path), "0123456789xyz");
}

// A shell's file-size limit, with SIGXFSZ at its default action, must not end
// the authoring tool part-way through an append.
TEST_F(DataFile, WriterAppendPastSizeLimitFailsWithoutTheSignal) {
    // Runs the three appends under a 15-byte limit. Each non-zero return names the step that went
    // wrong.
    const int code = testsupport::ExitCodeUnderSizeLimit(15, [&] {
        DataFileWriter writer(path);
        if (Append(writer, "0123456789") != Result::Appended) return 1;
        if (Append(writer, "abcdefghij") != Result::WriteFailed || writer.Size() != 10) return 2;
        return Append(writer, "xyz") == Result::Appended ? 0 : 3;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(testsupport::ReadFileString(path), "0123456789xyz");
}

TEST_F(DataFile, WriterRefusesToGrowPast2GiB) {
    DataFileWriter writer(path);
    ASSERT_EQ(Append(writer, "0123456789"), Result::Appended);
    // The buffer is far shorter than the lengths claimed: the refusal must come
    // before any byte is read or written.
    const uint8_t byte = 0;
    // With ten bytes present, kMaxDataFileSize − 10 + 1 is the smallest length past the limit.
    // SIZE_MAX, the largest possible length, must be refused as well.
    const size_t tooLong[] = {static_cast<size_t>(package::kMaxDataFileSize - 10 + 1),
                              static_cast<size_t>(package::kMaxDataFileSize), SIZE_MAX};
    for (size_t length : tooLong) EXPECT_EQ(writer.Append(&byte, length), Result::TooLarge) << length;
    EXPECT_EQ(writer.Size(), 10);
    EXPECT_EQ(testsupport::ReadFileString(path), "0123456789");
}

// The folder is missing, so the file cannot be created: Append reports a write failure and the
// size stays zero.
TEST_F(DataFile, WriterOfUncreatableFileIsNotOpen) {
    DataFileWriter writer(folder.File("missing/zelfin.dat"));
    EXPECT_FALSE(writer.IsOpen());
    EXPECT_EQ(Append(writer, "abc"), Result::WriteFailed);
    EXPECT_EQ(writer.Size(), 0);
}

TEST_F(DataFile, ReaderReadsForward) {
    DataFileReader reader = ReaderOver("abcdefgh");
    ASSERT_TRUE(reader.IsOpen());
    EXPECT_EQ(reader.Remaining(), 8);
    EXPECT_EQ(ReadNext(reader, 3), "abc");
    EXPECT_EQ(reader.Remaining(), 5);
    EXPECT_EQ(ReadNext(reader, 5), "defgh");
    EXPECT_EQ(reader.Remaining(), 0);
    EXPECT_EQ(reader.ReadNext(1), std::nullopt);
}

class RefusedLength : public DataFile, public ::testing::WithParamInterface<int32_t> {};

TEST_P(RefusedLength, ConsumesNothing) {
    DataFileReader reader = ReaderOver("abcdefgh");
    ASSERT_EQ(ReadNext(reader, 3), "abc");
    EXPECT_EQ(reader.ReadNext(GetParam()), std::nullopt);
    EXPECT_EQ(reader.Remaining(), 5);
    EXPECT_EQ(ReadNext(reader, 5), "defgh");
}

// Five bytes remain: zero, negative and longer lengths are refused.
INSTANTIATE_TEST_SUITE_P(Table, RefusedLength, ::testing::Values(0, -1, INT32_MIN, 6, INT32_MAX));

TEST_F(DataFile, ReaderOfFileShrunkAfterOpeningGivesNothing) {
    DataFileReader reader = ReaderOver("abcdefgh");
    // The file shrinks to two bytes after the reader opened. A read of five must then give
    // nullopt, not short data.
    ASSERT_EQ(truncate(path.c_str(), 2), 0);
    EXPECT_EQ(reader.ReadNext(5), std::nullopt);
}

TEST_F(DataFile, ReaderOfMissingFileOrFolderIsNotOpen) {
    // A folder takes the data file's name, so the second path names a folder rather than a file.
    ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
    const std::string paths[] = {folder.File("missing.dat"), path};
    for (const std::string &p : paths) {
        DataFileReader reader(p);
        EXPECT_FALSE(reader.IsOpen()) << p;
        EXPECT_EQ(reader.Remaining(), 0) << p;
        EXPECT_EQ(reader.ReadNext(1), std::nullopt) << p;
    }
}

}  // namespace
