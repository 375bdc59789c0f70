#pragma once
// What the two user centres share below the screen: the local head-image file, the choice of the
// header's image, the shrinking of a picked photo and the upload of the file as a multipart form
// straight through the URL session.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "Platform/Foundation/URLSession.h"
#include "Platform/UIKit/WebImage.h"

namespace user_centre {

inline constexpr const char* kUploadPath = "%@common/user/edit_header.do";
inline constexpr const char* kNameChanged = "changeNameSucessNotification";
inline constexpr const char* kHeadImageChanged = "changeHeadImgSucessNotification";
inline constexpr const char* kDefaultAvatar = "default_avatar.png";
inline constexpr const char* kUploaded = "上传图片成功";
inline constexpr const char* kUploadFailed = "上传头像出错";
inline constexpr const char* kNoCamera = "没有照相机";
inline constexpr const char* kTakePhoto = "打开照相机";
inline constexpr const char* kPickPhoto = "从手机相册获取";
inline constexpr double kUploadTimeout = 60;
// A picked photo is redrawn at this fraction of its width and height.
inline constexpr double kShrinkFactor = 0.1;

// "Documents/image" under the home: the last picked photo, as JPEG.
std::string headImagePath();
// The header's image: the stored "userHeadImg" loaded into the view with the default avatar as its
// placeholder; when that is blank, the local file turned upright, else the default avatar.
void chooseHeadImage(platform::ui::WebImageView& view);
// The image redrawn at factor × its width and height into a new bitmap at scale 1; none for none.
platform::ui::ImagePtr pressImageForOriginImage(const platform::ui::ImagePtr& image, double factor);
// Turns the photo upright, shrinks it, writes it as JPEG of the highest quality to the local file
// (replacing the older one) and returns the shrunk image.
platform::ui::ImagePtr keepPickedPhoto(const platform::ui::ImagePtr& photo);
// The upload's file name "<account>headImage.png.png". The account is server data: quotes,
// backslashes, "/" and control characters are left out, so that it cannot break the part's header.
std::string uploadFileName(const std::optional<std::string>& account);
// POSTs the fields and the file (read now) as the part "file"; `done` gets the reply's JSON object,
// or none for a transport failure, an HTTP error status or a reply that is no JSON object.
std::shared_ptr<platform::URLTask> uploadHeadImage(
    const std::string& filePath, const std::vector<std::pair<std::string, std::string>>& fields,
    std::function<void(std::optional<nlohmann::json>)> done);

}  // namespace user_centre
