/*
 * Checks that buffering stays invisible: writer and reader must give the same bytes and positions
 * as direct access to the inner TMemoryStream. The buffers of 64 and 256 bytes are small enough
 * for the data here to overrun them.
 */
#include "package/BufferedStreams.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

namespace pakton {
namespace {

TEST(BufferedStreamsTest, WriterKeepsPositionsAndOrderAcrossFlushes) {
  TMemoryStream inner;
  {
    TBufferedWriter out(inner, 64);
    out.WriteBytes("head");
    out.WriteBytes(std::string(100, 'x'));  // larger than the buffer
    out.WriteBytes("tail");
    EXPECT_EQ(out.Position(), 108);
    out.SetPosition(0);
    out.WriteBytes("HEAD");
    out.Seek(0, TSeekOrigin::soEnd);
    out.WriteBytes("!");
    // Size() has to include bytes still in the buffer: 108 and the "!" make 109, and cutting one
    // leaves 108.
    out.SetSize(out.Size() - 1);  // takes the last write back
    out.Flush();
  }
  EXPECT_EQ(inner.Data(), "HEAD" + std::string(100, 'x') + "tail");
}

TEST(BufferedStreamsTest, ReaderSeeksInsideAndOutsideItsBlock) {
  const std::string bytes = test::PseudoRandomBytes(10000, 4);
  TMemoryStream inner(bytes);
  TBufferedReader in(inner, 256);
  // In order: a start, a step back inside the block, a read across byte 256, the end of the data,
  // a read larger than the buffer, and two jumps.
  const struct {
    int64_t Position;
    size_t Count;
  } reads[] = {{0, 10}, {5, 20}, {250, 20}, {9990, 10}, {3000, 1000}, {100, 300}, {2990, 5}};
  for (const auto& r : reads) {
    in.SetPosition(r.Position);
    std::string got(r.Count, '\0');
    in.ReadBuffer(got.data(), got.size());
    EXPECT_EQ(got, bytes.substr(static_cast<size_t>(r.Position), r.Count)) << r.Position;
    EXPECT_EQ(in.Position(), r.Position + static_cast<int64_t>(r.Count));
  }
  in.Seek(-1, TSeekOrigin::soEnd);
  char byte;
  EXPECT_EQ(in.Read(&byte, 1), 1u);
  EXPECT_EQ(byte, bytes.back());
  EXPECT_EQ(in.Read(&byte, 1), 0u);
}

}  // namespace
}  // namespace pakton
