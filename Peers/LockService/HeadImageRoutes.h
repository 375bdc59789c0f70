#pragma once
// The user's head image: "common/user/edit_header.do" takes a multipart upload whose file part
// "file" is a JPEG or PNG of at most kMaxHeadImageBytes and kMaxHeadImageSide pixels a side that
// decodes whole (ImageCheck.h), for the account of the
// "access_token" ("phone_sn" checked only when given). The image is kept under an id of the
// service's own, 128 random bits in hex that nobody can guess (never the file name sent, nor a number
// in turn: the GET route asks for no session), replacing the account's earlier one, and the profile's
// "header_img" becomes the address at which the GET route "common/user/head_image?id=ID" serves it:
// the link the service gave out is the only way to the photo.

#include <cstddef>

#include "Peers/LockService/LockService.h"

namespace lockservice {

inline constexpr const char* kHeadImageUploadPath = "common/user/edit_header.do";
inline constexpr const char* kHeadImagePath = "common/user/head_image";
inline constexpr std::size_t kMaxHeadImageBytes = 1024 * 1024;
// The random bytes of an image's id.
inline constexpr std::size_t kHeadImageIdBytes = 16;
// Refusals: no file part "file", a file over the limit, bytes that are no JPEG or PNG decoding whole,
// an image declaring more pixels a side than kMaxHeadImageSide.
inline constexpr const char* kHeadImageMissing = "U02040";
inline constexpr const char* kHeadImageTooLarge = "U02041";
inline constexpr const char* kHeadImageNotAnImage = "U02042";
inline constexpr const char* kHeadImageTooManyPixels = "U02047";
// The largest width and height taken.
inline constexpr int kMaxHeadImageSide = 4096;

void addHeadImageRoutes(LockService& service);

}  // namespace lockservice
