// The head-image upload and the GET route that serves the image: the token decides the account, a
// device is checked only when named, the file is judged by decoding it whole within a size limit, a
// refusal changes nothing, and the image is kept under a random id of the service's own.
#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>
#include <cctype>

#include "Peers/LockService/HeadImageRoutes.h"
#include "Platform/UIKit/PixelCodec.h"
#include "tests/support/LockAppTest.h"
#include "tests/support/ServiceTestSupport.h"

namespace {

using lockservice::FilePart;
using lockservice::FileParts;
using lockservice::Form;
using lockservice::Json;

// Builds images and damaged images in memory, uploads them as a signed-in account and checks the
// code, the address kept in the user's profile, the rows in head_images and the bytes the GET
// route serves. One pair of builders encodes real pictures; the other declares a size that need
// not match the pixel data, which separates the checks on size from those on content. Uploads
// carry the fixture's token, so a test changes account by replacing it. One test works without the
// fixture and opens a service on a database file it wrote beforehand.
platform::ui::Bitmap grey(int width, int height) {
    return {width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4, 128)};
}

std::string pngOf(int width, int height) {
    const auto bitmap = grey(width, height);
    // libpng wants the structure zeroed with its version set before use.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With no buffer this call only reports the size needed. The second call writes into a string
    // of that size, and the resize trims it to what was written. A row stride of 0 means tightly
    // packed rows.
    png_image_write_to_memory(&image, nullptr, &size, 0, bitmap.rgba.data(), 0, nullptr);
    std::string out(size, '\0');
    png_image_write_to_memory(&image, out.data(), &size, 0, bitmap.rgba.data(), 0, nullptr);
    out.resize(size);
    return out;
}

std::string bigEndian(std::uint32_t value) {
    // The highest byte comes first, as PNG stores its numbers: 5000 is 0x1388 and becomes 00 00 13
    // 88.
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
            static_cast<char>(value)};
}

// A PNG chunk with its length and checksum.
std::string chunk(const std::string& type, const std::string& data) {
    // The checksum covers the type and the data, but the length counts the data alone, so an empty
    // IEND has length 0 and still has a checksum.
    const auto body = type + data;
    return bigEndian(static_cast<std::uint32_t>(data.size())) + body +
           bigEndian(static_cast<std::uint32_t>(
               crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

// A zlib stream of `inflated` zero bytes: 8-bit grey rows of zeros, as many as fit.
std::string zeroStream(std::size_t inflated) {
    // Zeroing the stream selects zlib's default allocators.
    z_stream z{};
    deflateInit(&z, Z_BEST_COMPRESSION);
    // One block of 64 KiB is fed in again and again, so a large stream never needs its inflated
    // size in memory.
    std::string zeros(64 * 1024, '\0'), out;
    char buffer[64 * 1024];
    int flush = Z_NO_FLUSH;
    // The loop ends after the block sent with Z_FINISH, not when nothing is left, so the stream is
    // closed properly even for a size of 0. For 50,000,000 bytes it takes 763 blocks, the last of
    // 61,568 bytes.
    for (std::size_t left = inflated; flush != Z_FINISH;) {
        const auto take = std::min(left, zeros.size());
        left -= take;
        flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        z.next_in = reinterpret_cast<Bytef*>(zeros.data());
        z.avail_in = static_cast<uInt>(take);
        // A full output buffer means deflate may hold more, so it is called again for the same
        // input until it leaves room.
        do {
            z.next_out = reinterpret_cast<Bytef*>(buffer);
            z.avail_out = sizeof buffer;
            deflate(&z, flush);
            out.append(buffer, sizeof buffer - z.avail_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    return out;
}

// A grey PNG declaring that size, with the given pixel stream.
std::string pngDeclaring(std::uint32_t width, std::uint32_t height, const std::string& stream) {
    // The five bytes after the size are bit depth 8, colour type 0 for grey, and zeros for
    // compression, filter and interlace. They need an explicit length because a plain literal
    // would end at the first zero. The checksums are correct, so a refusal must come from the
    // declared size or the pixel stream.
    return "\x89PNG\r\n\x1a\n" + chunk("IHDR", bigEndian(width) + bigEndian(height) + std::string("\x08\0\0\0\0", 5)) +
           chunk("IDAT", stream) + chunk("IEND", "");
}

std::string jpegOf(int width, int height) {
    return platform::ui::pixel_codec::encodeJpeg(grey(width, height), 90);
}

// The JPEG with the size its frame header declares changed.
std::string jpegDeclaring(std::string jpeg, std::uint16_t width, std::uint16_t height) {
    // FF C0 opens a baseline frame header: two bytes of length and one of precision follow, so the
    // height is at offset 5 and the width at offset 7, high byte first. 65000 is written as FD E8.
    const auto frame = jpeg.find("\xFF\xC0");
    // Without such a frame the result is empty, which the upload would refuse as a missing file,
    // so the test case would fail and not pass by accident.
    if (frame == std::string::npos) return {};
    jpeg[frame + 5] = static_cast<char>(height >> 8);
    jpeg[frame + 6] = static_cast<char>(height);
    jpeg[frame + 7] = static_cast<char>(width >> 8);
    jpeg[frame + 8] = static_cast<char>(width);
    return jpeg;
}

const std::string kTinyJpeg = jpegOf(8, 6);
const std::string kTinyPng = pngOf(8, 6);

class HeadImageRoutesTest : public testing_support::RouteTest {
  protected:
    void SetUp() override {
        RouteTest::SetUp();
        service.seed({{"users", testing_support::seedUsers({{"1", "alice"}, {"2", "bob"}})}});
        // The address stored in a profile starts with this base, so it has to be set before the
        // first upload.
        service.setLinkBaseURL("http://127.0.0.1:9/");
        token = testing_support::signInOn(service, "alice");
    }
    // The form is taken by value and the current token is put in last, replacing any the caller
    // passed.
    Json upload(const FileParts& files, Form form = {}) {
        form["access_token"] = token;
        return service.call(lockservice::kHeadImageUploadPath, form, files);
    }
    static FileParts file(const std::string& bytes, const std::string& name = "file") {
        // The file name ends in .png and the part type names no image format, whatever the bytes
        // are. The type served later must therefore come from the content.
        return {FilePart{name, "aliceheadImage.png.png", "multipart/form-data", bytes}};
    }
    std::string headerImage(const std::string& userId) {
        return service.withDatabase([&](SQLite::Database& db) {
            auto value = db.execAndGet("SELECT header_img FROM users WHERE user_id = " + userId);
            // Marks an unset address as "null", which keeps it apart from an empty string.
            return value.isNull() ? std::string("null") : value.getString();
        });
    }
    // A reply without a code gives an empty string, so the comparison fails with a clear message
    // and nothing throws.
    static std::string code(const Json& reply) { return reply.value("rlt_code", ""); }

    std::string token;
};

TEST_F(HeadImageRoutesTest, AnImageBecomesTheProfilesAddressWhereItIsServed) {
    const std::string prefix = "http://127.0.0.1:9/common/user/head_image?id=";
    std::string earlier;
    for (const auto& bytes : {kTinyJpeg, kTinyPng}) {
        ASSERT_EQ(code(upload(file(bytes))), "KX0000");
        const auto url = headerImage("1");
        // rfind with position 0 matches only at the start, so this asks whether the address begins
        // with the prefix.
        ASSERT_EQ(url.rfind(prefix, 0), 0u) << url;
        EXPECT_EQ(url.find("alice"), std::string::npos) << "the name sent is not kept";
        auto served = service.get(lockservice::kHeadImagePath, {{"id", url.substr(prefix.size())}});
        EXPECT_EQ(served.status, 200);
        EXPECT_EQ(served.body, bytes);
        EXPECT_EQ(served.contentType, bytes == kTinyPng ? "image/png" : "image/jpeg");
        // Keeps only the id of the first upload; the PNG that follows replaces that image, and its
        // link must then be dead.
        if (earlier.empty()) earlier = url.substr(prefix.size());
    }
    EXPECT_EQ(headerImage("2"), "null");
    EXPECT_EQ(testing_support::numberIn(service, "SELECT COUNT(*) FROM head_images"), 1)
        << "an account keeps one image";
    EXPECT_EQ(service.get(lockservice::kHeadImagePath, {{"id", earlier}}).status, 404)
        << "the earlier one is gone";
    for (const char* id : {"", "x", "1 OR 1=1", "99"})
        EXPECT_EQ(service.get(lockservice::kHeadImagePath, {{"id", id}}).status, 404) << id;
}

// The GET route asks for no session, so the link is the key: an id of 128 random bits, never a number
// in turn that leads from one user's photo to the next.
TEST_F(HeadImageRoutesTest, APhotoIsReachableOnlyByTheLinkTheServiceGaveOut) {
    const std::string prefix = "http://127.0.0.1:9/common/user/head_image?id=";
    ASSERT_EQ(code(upload(file(kTinyJpeg))), "KX0000");
    const auto alice = headerImage("1").substr(prefix.size());
    // Changes the account for the uploads that follow, so the second image is stored for user 2.
    token = testing_support::signInOn(service, "bob");
    ASSERT_EQ(code(upload(file(kTinyPng))), "KX0000");
    const auto bob = headerImage("2").substr(prefix.size());
    for (const auto& id : {alice, bob}) {
        // 32 hex digits of 4 bits each make up the 128 bits.
        EXPECT_EQ(id.size(), 32u) << id;
        EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
    }
    EXPECT_NE(alice, bob);
    EXPECT_EQ(service.get(lockservice::kHeadImagePath, {{"id", bob}}).body, kTinyPng);
    // The guesses stay close to a real id: another last digit, upper case, one digit too many and
    // one too few. Only an exact match may be served.
    auto neighbour = bob;
    neighbour.back() = neighbour.back() == '0' ? '1' : '0';
    std::string upper = bob;
    for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const auto& guess : {std::string("1"), std::string("2"), neighbour, upper, bob + "0", bob.substr(1)})
        EXPECT_EQ(service.get(lockservice::kHeadImagePath, {{"id", guess}}).status, 404) << guess;
}

// A database kept by an earlier emulator held images under numbers in turn: they are dropped, and the
// profiles that pointed at them show none; uploads then work as on a fresh one.
TEST(HeadImageRoutesKeptDatabaseTest, ImagesNumberedInTurnAreDroppedFromAKeptDatabase) {
    testing_support::TempDir dir;
    const auto file = (dir.path() / "state.db").string();
    {
        // The inner scope closes this connection before the service opens the same file.
        SQLite::Database db(file, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        // The old table has a numeric image_id. Alice's address points at such an image, while
        // bob's leads to another host.
        db.exec(
            "CREATE TABLE users (user_id INTEGER PRIMARY KEY, account TEXT UNIQUE NOT NULL, salt TEXT NOT "
            "NULL,"
            " hash TEXT NOT NULL, name TEXT, mobile TEXT, email TEXT, certificate_id TEXT, header_img TEXT,"
            " role_code TEXT);"
            "INSERT INTO users VALUES (1, 'alice', 's', 'h', NULL, NULL, NULL, NULL,"
            " 'http://127.0.0.1:9/common/user/head_image?id=1', NULL);"
            "INSERT INTO users VALUES (2, 'bob', 's', 'h', NULL, NULL, NULL, NULL, "
            "'https://cdn.example.test/b.png', NULL);"
            "CREATE TABLE head_images (image_id INTEGER PRIMARY KEY AUTOINCREMENT, user_id INTEGER NOT NULL,"
            " content_type TEXT NOT NULL, data BLOB NOT NULL);"
            "INSERT INTO head_images (user_id, content_type, data) VALUES (1, 'image/png', x'89');");
    }
    lockservice::Options options;
    options.database = file;
    lockservice::LockService service(options);
    EXPECT_EQ(testing_support::numberIn(service, "SELECT COUNT(*) FROM head_images"), 0);
    // Only alice's address is cleared; bob's does not point at a dropped image and stays.
    EXPECT_EQ(testing_support::numberIn(service, "SELECT COUNT(*) FROM users WHERE header_img IS NULL"), 1);
    EXPECT_EQ(service.get(lockservice::kHeadImagePath, {{"id", "1"}}).status, 404);
    // The id column must now be TEXT, which shows that the table itself was replaced and not
    // merely emptied.
    EXPECT_EQ(testing_support::numberIn(service,
                                        "SELECT COUNT(*) FROM pragma_table_info('head_images')"
                                        " WHERE name = 'image_id' AND type = 'TEXT'"),
              1);
}

TEST_F(HeadImageRoutesTest, TheDeviceIsCheckedOnlyWhenNamed) {
    // A phone_sn of "SN" is accepted and any other value, as in the next check, gets CM0003. The
    // uploads in the other tests name no device and pass.
    EXPECT_EQ(code(upload(file(kTinyJpeg), {{"phone_sn", "SN"}, {"user_id", "1"}})), "KX0000");
    EXPECT_EQ(code(upload(file(kTinyJpeg), {{"phone_sn", "OTHER"}})), "CM0003");
    token = "unknown";
    EXPECT_EQ(code(upload(file(kTinyJpeg))), "CM0001");
    token.clear();
    EXPECT_EQ(code(upload(file(kTinyJpeg))), "CM0001");
}

TEST_F(HeadImageRoutesTest, ARefusedFileChangesNothing) {
    // Stores an image first, so that the cases can show an existing picture and its address
    // surviving a refusal.
    ASSERT_EQ(code(upload(file(kTinyPng))), "KX0000");
    const auto before = headerImage("1");
    struct Case {
        const char* what;
        FileParts files;
        const char* code;
    };
    // The cut at 29 bytes keeps the 8-byte signature, the length and type of IHDR and its 13 bytes
    // of data, and loses the checksum. The oversized file starts with a valid JPEG, so only its
    // length can be the reason for the refusal.
    const Case cases[] = {
        {"no file", {}, lockservice::kHeadImageMissing},
        {"the file under another name", file(kTinyJpeg, "picture"), lockservice::kHeadImageMissing},
        {"an empty file", file(""), lockservice::kHeadImageMissing},
        {"text", file("GIF89a or any other text"), lockservice::kHeadImageNotAnImage},
        {"a PNG whose header is cut", file(kTinyPng.substr(0, 29)), lockservice::kHeadImageNotAnImage},
        {"a JPEG over 1 MiB", file(kTinyJpeg + std::string(lockservice::kMaxHeadImageBytes, 'x')),
         lockservice::kHeadImageTooLarge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto answer = upload(c.files);
        EXPECT_EQ(code(answer), c.code);
        EXPECT_FALSE(answer.value("rlt_msg", "").empty());
        EXPECT_EQ(headerImage("1"), before);
        EXPECT_EQ(testing_support::numberIn(service, "SELECT COUNT(*) FROM head_images"), 1);
    }
    // The filler is shortened by the size of the JPEG placed before it, so the total is exactly
    // the limit. Bytes after the end of the image do not make it invalid.
    EXPECT_EQ(
        code(upload(
            file(std::string(lockservice::kMaxHeadImageBytes - kTinyJpeg.size(), 'x').insert(0, kTinyJpeg)))),
        "KX0000")
        << "exactly 1 MiB is taken";
}

}  // namespace

TEST_F(HeadImageRoutesTest, BytesThatDoNotDecodeOrDeclareTooManyPixelsAreRefused) {
    using lockservice::kHeadImageNotAnImage;
    using lockservice::kHeadImageTooManyPixels;
    // 51 kB that inflate to 50 MB.
    const auto bomb = zeroStream(50'000'000);
    // Makes sure the stream really is small, since an upload over the byte limit would be refused
    // for that and never reach the checks meant here.
    ASSERT_LT(bomb.size(), 60'000u);
    auto brokenChecksum = kTinyPng;
    // Offset 4 after the type is where the data starts, so this alters its third byte. The stored
    // checksum no longer matches, while the file keeps its length and structure.
    brokenChecksum[kTinyPng.find("IDAT") + 6] ^= 0x5A;
    struct Case {
        const char* what;
        std::string bytes;
        const char* code;
    };
    // The expected code tells which check must fire. A grey image of 16 x 16 needs 16 rows of 17
    // bytes, 272 in all, so 50 MB is no valid content for it. 2^31-1 squared is about 4.6e18, so a
    // pixel count kept in 32 bits would overflow. The images one pixel over the limit are real
    // ones, refused for a single side.
    const Case cases[] = {
        {"16 bytes of signature", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), kHeadImageNotAnImage},
        {"a JPEG of markers and no frame",
         std::string("\xFF\xD8\xFF\xE0\0\x10JFIF\0\x01\x01\0\0\x01\0\x01\0\0\xFF\xD9", 22), kHeadImageNotAnImage},
        {"half a PNG", kTinyPng.substr(0, kTinyPng.size() / 2), kHeadImageNotAnImage},
        {"a PNG with a broken checksum", brokenChecksum, kHeadImageNotAnImage},
        {"half a JPEG", kTinyJpeg.substr(0, kTinyJpeg.size() / 2), kHeadImageNotAnImage},
        {"16 x 16 pixels with 50 MB of data", pngDeclaring(16, 16, bomb), kHeadImageNotAnImage},
        {"a PNG of 2^31-1 x 2^31-1", pngDeclaring(0x7FFFFFFF, 0x7FFFFFFF, zeroStream(16)), kHeadImageTooManyPixels},
        {"5000 x 10000 pixels in 51 kB", pngDeclaring(5000, 10000, bomb), kHeadImageTooManyPixels},
        {"a PNG one pixel too wide", pngOf(lockservice::kMaxHeadImageSide + 1, 1), kHeadImageTooManyPixels},
        {"a PNG one pixel too tall", pngOf(1, lockservice::kMaxHeadImageSide + 1), kHeadImageTooManyPixels},
        {"a JPEG of 65000 x 65000", jpegDeclaring(kTinyJpeg, 65000, 65000), kHeadImageTooManyPixels},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(code(upload(file(c.bytes))), c.code);
        // Nothing was uploaded before in this test, so the profile must still be unset and the
        // table empty.
        EXPECT_EQ(headerImage("1"), "null");
        EXPECT_EQ(testing_support::numberIn(service, "SELECT COUNT(*) FROM head_images"), 0);
    }
    // The largest sides are taken.
    EXPECT_EQ(code(upload(file(pngOf(lockservice::kMaxHeadImageSide, 1)))), "KX0000");
    // The PNG above is as wide as allowed and this JPEG as tall, so both sides and both formats
    // are tried at the limit.
    EXPECT_EQ(code(upload(file(jpegOf(1, lockservice::kMaxHeadImageSide)))), "KX0000");
}
