// The photo picker stand-in: the sources a setting offers, a pick from a file with its orientation,
// files it cannot take, and the cancel.

#include <gtest/gtest.h>

#include <fstream>

#include "Platform/Foundation/Environment.h"
#include "Platform/Services/ImagePicker.h"
#include "tests/Platform/UIKit/UIKitTest.h"

using namespace platform;

namespace {
// Keeps each pick and counts the cancels. Both callbacks dismiss the picker without animation,
// which is why the tests can check at once that the screen presents nothing.
class PickRecorder : public ImagePickerControllerDelegate {
  public:
    std::vector<ImagePickerMedia> picks;
    int cancels = 0;
    void imagePickerControllerDidFinishPicking(ImagePickerController& picker,
                                               const ImagePickerMedia& media) override {
        picks.push_back(media);
        picker.dismiss(false);
    }
    void imagePickerControllerDidCancel(ImagePickerController& picker) override {
        ++cancels;
        picker.dismiss(false);
    }
};
}  // namespace

class ImagePickerTest : public uikit_test::UIKitTest {
  protected:
    void SetUp() override {
        UIKitTest::SetUp();
        screen = ui::ViewController::create();
        show(screen);
        // The fixture holds its own reference, so the recorder can still be read after a picker is
        // dismissed, and one recorder collects the results of several pickers.
        recorder = std::make_shared<PickRecorder>();
    }
    // Source and delegate are set before the picker is presented, so it is complete by the time it
    // appears.
    ImagePickerControllerPtr present(ImagePickerSourceType source) {
        auto picker = ImagePickerController::create();
        picker->setSourceType(source);
        picker->delegate = recorder;
        screen->present(picker, false);
        return picker;
    }
    std::string write(const std::string& name, const std::string& bytes) {
        const auto path = (Paths::home() / name).string();
        // Binary mode keeps the JPEG bytes as they are on platforms that translate line ends. The
        // temporary stream closes at the end of this statement, so the file is complete before its
        // path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    ui::ViewControllerPtr screen;
    std::shared_ptr<PickRecorder> recorder;
};

TEST_F(ImagePickerTest, TheSourcesAreSettings) {
    for (auto source : {ImagePickerSourceType::Camera, ImagePickerSourceType::PhotoLibrary})
        EXPECT_TRUE(ImagePickerController::isSourceTypeAvailable(source));
    // Both sources were available with nothing set, so "0" is what switches one off. The library
    // stays available here because each source has a setting of its own.
    Settings::shared().set(kPhotoCameraSetting, "0");
    EXPECT_FALSE(ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::Camera));
    EXPECT_TRUE(ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::PhotoLibrary));
    Settings::shared().set(kPhotoLibrarySetting, "0");
    EXPECT_FALSE(ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::PhotoLibrary));
}

TEST_F(ImagePickerTest, AFileIsPickedInItsOrientationAndTheCancelIsReported) {
    // 30 by 20 pixels at four bytes each make 2400 bytes. The sides differ so that a quarter turn
    // shows in the size.
    auto bitmap = ui::Bitmap{30, 20, std::vector<std::uint8_t>(30 * 20 * 4, 200)};
    const auto photo = write("photo.jpg", ui::Image::fromBitmap(bitmap)->jpegData(1.0));

    auto picker = present(ImagePickerSourceType::Camera);
    EXPECT_NE(ui.dump().find("相机"), std::string::npos) << ui.dump();
    // pickFile answers nullopt when it took the file and a value when it did not.
    EXPECT_EQ(picker->pickFile(photo, *imageOrientationNamed("right")), std::nullopt);
    ASSERT_EQ(recorder->picks.size(), 1u);
    EXPECT_EQ(recorder->picks[0].mediaType, "public.image");
    EXPECT_EQ(recorder->picks[0].originalImage->orientation(), ui::Image::Orientation::Right);
    // Right is a quarter turn, so the 30 by 20 bitmap reports 20 by 30: size follows the
    // orientation, not the stored pixels.
    EXPECT_EQ(recorder->picks[0].originalImage->size(), (ui::Size{20, 30}));
    EXPECT_FALSE(recorder->picks[0].editedImage);
    EXPECT_FALSE(screen->presentedViewController());

    picker = present(ImagePickerSourceType::PhotoLibrary);
    EXPECT_NE(ui.dump().find("照片"), std::string::npos);
    // Neither refusal closes the picker. The same one is still on screen for the cancel below.
    EXPECT_NE(picker->pickFile(Paths::home() / "missing.jpg"), std::nullopt);
    EXPECT_NE(picker->pickFile(write("notes.txt", "not a picture")), std::nullopt);
    EXPECT_EQ(recorder->picks.size(), 1u) << "nothing picked from a file it cannot take";
    ASSERT_TRUE(ui.tap("取消")) << ui.error();
    EXPECT_EQ(recorder->cancels, 1);
    EXPECT_FALSE(screen->presentedViewController());
    // An unknown name gives an empty optional, so only a known name may be dereferenced directly,
    // as was done with "right" above.
    EXPECT_FALSE(imageOrientationNamed("sideways"));
    EXPECT_EQ(imageOrientationNamed("left-mirrored"), ui::Image::Orientation::LeftMirrored);
}
