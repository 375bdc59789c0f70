/*
 * Stands in for a photo picker: a navigation controller with one page whose bar button cancels.
 * pick and cancel report to the weakly held delegate and leave dismissing to it. pickFile decodes
 * a file, applies the orientation and goes through pick, so both routes end in the same delegate
 * call.
 */
#include "Platform/Services/ImagePicker.h"

#include <fstream>
#include <map>
#include <sstream>

#include "Platform/Foundation/Environment.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Controls.h"

namespace platform {

namespace {

// The picker's page: its title names the source, its bar offers "取消".
class ImagePickerPage : public ui::ViewController {};

const char* titleOf(ImagePickerSourceType type) {
    return type == ImagePickerSourceType::Camera ? "相机" : "照片";
}

}  // namespace

std::shared_ptr<ImagePickerController> ImagePickerController::create() {
    auto picker = ui::NavigationController::createWith<ImagePickerController>(nullptr);
    // The picker owns the page and the page its button, so a strong pointer in the action would
    // form a cycle.
    std::weak_ptr<ImagePickerController> weak = picker;
    auto page = ui::ViewController::create<ImagePickerPage>();
    page->setTitle(titleOf(picker->sourceType_));
    page->navigationItem.setLeftBarButtonItem(ui::BarButtonItem::withTitle("取消", [weak] {
        if (auto p = weak.lock()) p->cancel();
    }));
    picker->setViewControllers({page}, false);
    return picker;
}

bool ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType type) {
    // SavedPhotosAlbum shares the library's setting. An unset key reads as "1", and any value but
    // "0" means available.
    const char* key = type == ImagePickerSourceType::Camera ? kPhotoCameraSetting : kPhotoLibrarySetting;
    return Settings::shared().get(key, "1") != "0";
}

void ImagePickerController::setSourceType(ImagePickerSourceType type) {
    sourceType_ = type;
    // The page was titled for the default source in create, so a later change has to retitle it.
    if (auto top = topViewController()) top->setTitle(titleOf(type));
}

void ImagePickerController::pick(ui::ImagePtr image) {
    // The delegate may drop the last outside reference while dismissing; this one keeps the picker
    // alive until the call returns. It needs a picker owned by a shared_ptr.
    auto keep = std::static_pointer_cast<ImagePickerController>(shared_from_this());
    ImagePickerMedia media{kMediaTypeImage, std::move(image), nullptr};
    if (auto d = delegate.lock()) d->imagePickerControllerDidFinishPicking(*this, media);
}

std::optional<std::string> ImagePickerController::pickFile(const std::filesystem::path& file,
                                                           ui::Image::Orientation orientation) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return "cannot read " + file.string();
    std::stringstream bytes;
    bytes << in.rdbuf();
    auto image = ui::Image::fromData(bytes.str());
    if (!image) return file.string() + " is no JPEG or PNG image";
    pick(image->oriented(orientation));
    return std::nullopt;
}

void ImagePickerController::cancel() {
    auto keep = std::static_pointer_cast<ImagePickerController>(shared_from_this());
    if (auto d = delegate.lock()) d->imagePickerControllerDidCancel(*this);
}

std::optional<ui::Image::Orientation> imageOrientationNamed(const std::string& name) {
    using O = ui::Image::Orientation;
    // Built once, on the first call. The match is exact, so "Up" or an empty name gives nullopt.
    static const std::map<std::string, O> names{
        {"up", O::Up},
        {"down", O::Down},
        {"left", O::Left},
        {"right", O::Right},
        {"up-mirrored", O::UpMirrored},
        {"down-mirrored", O::DownMirrored},
        {"left-mirrored", O::LeftMirrored},
        {"right-mirrored", O::RightMirrored},
    };
    auto it = names.find(name);
    if (it == names.end()) return std::nullopt;
    return it->second;
}

}  // namespace platform
