/*
 * Stores one head image per account as a blob and serves it back by its id. An upload is checked
 * for presence, size and content before the database is touched; then the old image, the new one
 * and the profile's link change in one transaction. The GET handler looks up the id that the link
 * carries and answers with the stored content type and bytes. Registration first clears away a
 * table with integer ids, then creates the present one and adds both routes.
 */
#include "Peers/LockService/HeadImageRoutes.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <SQLiteCpp/Savepoint.h>

#include <algorithm>

#include "Peers/LockService/ImageCheck.h"
#include "Peers/LockService/RouteSupport.h"

namespace lockservice {

namespace {

Json uploadHeadImage(LockService& service, const FileParts& files, const Session& session) {
    const FilePart* file = nullptr;
    // The loop does not stop at a match, so the last of several parts named "file" is the one
    // used.
    for (const auto& part : files)
        if (part.name == "file") file = &part;
    if (!file || file->data.empty()) return reply(kHeadImageMissing, "请选择头像图片");
    // Comes before the decoding check, so checkImage gets at most 1,048,576 bytes; one byte more
    // is refused here.
    if (file->data.size() > kMaxHeadImageBytes) return reply(kHeadImageTooLarge, "头像图片不能超过1M");
    const auto checked = checkImage(file->data, kMaxHeadImageSide);
    if (checked.verdict == ImageVerdict::TooManyPixels)
        return reply(kHeadImageTooManyPixels, "头像图片不能超过4096×4096像素");
    if (checked.verdict != ImageVerdict::Image) return reply(kHeadImageNotAnImage, "头像图片格式不正确");
    // The type stored, and later served, is the one found by checking the bytes, not one the
    // client declared.
    const auto& type = checked.contentType;
    const auto base = service.linkBaseURL();
    const auto id = LockService::randomHex(kHeadImageIdBytes);
    return service.withDatabase([&](SQLite::Database& db) {
        SQLite::Transaction transaction(db);
        // The old row has to go first: user_id is UNIQUE, so the INSERT would fail for an account
        // that already has an image. The transaction brings the old image back if a later step
        // throws.
        SQLite::Statement drop(db, "DELETE FROM head_images WHERE user_id = ?");
        drop.bind(1, session.userId);
        drop.exec();
        SQLite::Statement insert(
            db, "INSERT INTO head_images (image_id, user_id, content_type, data) VALUES (?,?,?,?)");
        insert.bind(1, id);
        insert.bind(2, session.userId);
        insert.bind(3, type);
        insert.bind(4, file->data.data(), static_cast<int>(file->data.size()));
        insert.exec();
        // Nothing is put between base and path, and the path has no leading slash, so the base has
        // to end with one.
        const auto url = base + kHeadImagePath + "?id=" + id;
        SQLite::Statement profile(db, "UPDATE users SET header_img = ? WHERE user_id = ?");
        profile.bind(1, url);
        profile.bind(2, session.userId);
        profile.exec();
        transaction.commit();
        return success();
    });
}

RawReply headImage(LockService& service, const Form& query) {
    const auto id = field(query, "id");
    // 16 random bytes make 32 hex digits. Upper-case digits are refused as well, and a malformed
    // id gets the same 404 as an unknown one, without a query.
    const bool formed = id.size() == 2 * kHeadImageIdBytes && std::all_of(id.begin(), id.end(), [](char c) {
                            return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
                        });
    if (!formed) return {404, {}, {}};
    return service.withDatabase([&](SQLite::Database& db) {
        SQLite::Statement select(db, "SELECT content_type, data FROM head_images WHERE image_id = ?");
        select.bind(1, id);
        if (!select.executeStep()) return RawReply{404, {}, {}};
        const auto data = select.getColumn(1);
        // The blob pointer belongs to the statement and is valid only while it stays on this row,
        // so the bytes are copied into a string before it is destroyed.
        return RawReply{
            200, select.getColumn(0).getString(),
            std::string(static_cast<const char*>(data.getBlob()), static_cast<std::size_t>(data.getBytes()))};
    });
}

}  // namespace

void addHeadImageRoutes(LockService& service) {
    service.withDatabase([](SQLite::Database& db) {
        // A database of an earlier emulator numbered the images in turn, so anyone could read them
        // all: they are dropped, and the profiles that pointed at them show none.
        if (db.execAndGet("SELECT COUNT(*) FROM pragma_table_info('head_images')"
                          " WHERE name = 'image_id' AND type = 'INTEGER'")
                .getInt() > 0) {
            // A savepoint: the service makes its routes' tables inside a transaction of its own.
            SQLite::Savepoint together(db, "drop_numbered_head_images");
            // The leading % lets the pattern match links under whatever base address they were
            // given out with.
            db.exec(
                "DROP TABLE head_images;"
                " UPDATE users SET header_img = NULL WHERE header_img LIKE '%" +
                std::string(kHeadImagePath) + "?id=%'");
            // Without the release, the savepoint's destructor would roll back both the drop and
            // the profile update.
            together.release();
        }
        // Has to follow the drop: with an old table still there, IF NOT EXISTS would keep its
        // integer ids.
        db.exec(
            "CREATE TABLE IF NOT EXISTS head_images (image_id TEXT PRIMARY KEY, user_id INTEGER NOT NULL "
            "UNIQUE,"
            " content_type TEXT NOT NULL, data BLOB NOT NULL)");
    });
    service.uploadRoute(kHeadImageUploadPath,
                        [&service](const Form&, const FileParts& files, const Session& session) {
                            return uploadHeadImage(service, files, session);
                        });
    service.getRoute(kHeadImagePath, [&service](const Form& query) { return headImage(service, query); });
}

}  // namespace lockservice
