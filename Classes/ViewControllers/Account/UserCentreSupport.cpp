/*
 * Keeps the user's head image on disk, picks the one to show, and sends it to the server. One
 * local file links the steps: keepPickedPhoto writes it, chooseHeadImage falls back to it when no
 * address is stored, and uploadHeadImage reads the path it is given at the moment of the call. A
 * new photo therefore has to be kept before it is uploaded, or the older bytes would go out.
 */
#include "Classes/ViewControllers/Account/UserCentreSupport.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Classes/Core/Screens/BaseViewController.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Platform/Foundation/Environment.h"
#include "Utils/ServiceURL.h"
#include "Utils/StringNull.h"

using namespace platform::ui;

namespace user_centre {

namespace {

// A file that cannot be opened and an empty file both give an empty string, so callers cannot tell
// them apart.
std::string readHeadImageFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

}  // namespace

std::string headImagePath() {
    return (platform::Paths::documents() / "image").string();
}

void chooseHeadImage(WebImageView& view) {
    const auto url = SaveUserDataHelp::readUserText("userHeadImg");
    if (!StringNull::isBlankString(url)) {
        view.setImageWithURL(*url, Image::named(kDefaultAvatar));
        return;
    }
    auto local = Image::fromData(readHeadImageFile(headImagePath()));
    view.image = local ? BaseViewController::fixOrientation(local) : Image::named(kDefaultAvatar);
}

ImagePtr pressImageForOriginImage(const ImagePtr& image, double factor) {
    if (!image) return nullptr;
    const Size size = image->size();
    // With the factor 0.1 a 3000 × 2000 photo becomes 300 × 200.
    return Image::redrawn(image, {size.width * factor, size.height * factor});
}

ImagePtr keepPickedPhoto(const ImagePtr& photo) {
    auto shrunk = pressImageForOriginImage(BaseViewController::fixOrientation(photo), kShrinkFactor);
    const auto data = shrunk ? shrunk->jpegData(1.0) : std::string();
    std::error_code ignored;
    // The error_code overload keeps a failure from throwing, and a directory that already exists
    // is no error.
    std::filesystem::create_directories(platform::Paths::documents(), ignored);
    std::ofstream out(headImagePath(), std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    return shrunk;
}

std::string uploadFileName(const std::optional<std::string>& account) {
    std::string name;
    for (char c : account.value_or("")) {
        // Where char is signed, the bytes of UTF-8 text above 0x7F are negative and would be
        // dropped by the test below 0x20. Made unsigned they are kept, while an account such as
        // a"b/c still becomes abcheadImage.png.png.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || c == '"' || c == '\\' || c == '/') continue;
        name.push_back(c);
    }
    return name + "headImage.png.png";
}

std::shared_ptr<platform::URLTask> uploadHeadImage(
    const std::string& filePath, const std::vector<std::pair<std::string, std::string>>& fields,
    std::function<void(std::optional<nlohmann::json>)> done) {
    platform::URLRequest request(serviceURL(kUploadPath), "POST");
    request.timeout = kUploadTimeout;
    request.headers.emplace_back("Charset", "utf-8");
    for (const auto& [name, value] : fields) request.parts.push_back({name, value, {}, {}});
    request.parts.push_back({"file", readHeadImageFile(filePath),
                             uploadFileName(SaveUserDataHelp::readUserText("userName")),
                             "multipart/form-data"});
    return platform::URLSession::shared().start(
        std::move(request), [done = std::move(done)](platform::URLResponse response) {
            if (response.error || response.status < 200 || response.status >= 300) return done(std::nullopt);
            // The last argument turns parse exceptions off, so bad text comes back as a discarded
            // value. A 204 with an empty body passes the status test and ends here as none.
            auto reply = nlohmann::json::parse(response.data, nullptr, false);
            if (reply.is_discarded() || !reply.is_object()) return done(std::nullopt);
            done(std::move(reply));
        });
}

}  // namespace user_centre
