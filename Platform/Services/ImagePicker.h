#pragma once
// The photo picker: a stand-in for the phone's camera and photo-library picker. Whether the device
// offers a camera or a library is a setting ("photoCameraAvailable", "photoLibraryAvailable": "0"
// means no; both are offered otherwise). A screen presents it like any screen; the user (or a test,
// or the terminal's `photo`) picks an image, from a file with the orientation the camera gave it,
// or cancels, and the delegate is told. The delegate dismisses it.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/UIKit/Graphics.h"
#include "Platform/UIKit/ViewController.h"

namespace platform {

class ImagePickerController;

enum class ImagePickerSourceType { PhotoLibrary = 0, Camera = 1, SavedPhotosAlbum = 2 };

inline constexpr const char* kPhotoCameraSetting = "photoCameraAvailable";
inline constexpr const char* kPhotoLibrarySetting = "photoLibraryAvailable";
// The media type of a picked still image.
inline constexpr const char* kMediaTypeImage = "public.image";

// What a pick hands over: the media type and the image as it was taken (no edited copy is made).
struct ImagePickerMedia {
    std::string mediaType;
    ui::ImagePtr originalImage;
    ui::ImagePtr editedImage;
};

class ImagePickerControllerDelegate {
  public:
    virtual ~ImagePickerControllerDelegate() = default;
    virtual void imagePickerControllerDidFinishPicking(ImagePickerController&, const ImagePickerMedia&) {}
    virtual void imagePickerControllerDidCancel(ImagePickerController&) {}
};

class ImagePickerController : public ui::NavigationController {
  public:
    static std::shared_ptr<ImagePickerController> create();
    static bool isSourceTypeAvailable(ImagePickerSourceType type);

    ImagePickerSourceType sourceType() const { return sourceType_; }
    void setSourceType(ImagePickerSourceType type);
    bool allowsEditing = false;
    std::weak_ptr<ImagePickerControllerDelegate> delegate;

    // The user's choices, as the picker's screen would report them.
    void pick(ui::ImagePtr image);
    // Picks the JPEG or PNG file, taken in that orientation; the reason when it cannot be read or is
    // no image (nothing is picked then).
    std::optional<std::string> pickFile(const std::filesystem::path& file,
                                        ui::Image::Orientation orientation = ui::Image::Orientation::Up);
    void cancel();

    LOCKAPP_SCREEN(ImagePickerController);
    ImagePickerController() = default;

  private:
    ImagePickerSourceType sourceType_ = ImagePickerSourceType::PhotoLibrary;
};
using ImagePickerControllerPtr = std::shared_ptr<ImagePickerController>;

// The orientation of a name: "up", "down", "left", "right", and those with "-mirrored".
std::optional<ui::Image::Orientation> imageOrientationNamed(const std::string& name);

}  // namespace platform
