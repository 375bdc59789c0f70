#pragma once
// What the two address editors of the current lock share, whatever their base screen: the stored
// address read at load, the region wheel on a sheet that slides up from the bottom of the screen, the
// region text and code the wheels show, and the save. The save sends "%@lock/edit.do" op_type "1"
// under the busy indicator; a success shows "修改成功" until it is dismissed, and only then are
// "regionAddress", "detailAddress" and "regionCode" stored, the editor popped and its own ending run; a
// failure shows its message in the standard alert and stores nothing. A back stores nothing.
//
// An editor sends back only an address read for its lock: when the phone holds none of the current
// lock (its details never read since it became current, or read for another), the editor reads the
// lock's details itself and shows no rows, and takes no save, until that read has succeeded. A
// failed read is told in the standard alert with the request's words.
//
//   editing.readStored();
//   editing.makeWheel(picker, [weak](const RegionChoice& choice) { ...the region button... });
//   editing.showOnceHeld(*this, saveButton, true, [weak] { ...the rows from what readStored took... });
//   editing.send(*this, regionButtonTitle, detailText, [] { ...post... });

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Classes/Core/Screens/BaseViewController.h"
#include "Classes/Domain/HFHomeVCModel.h"
#include "Classes/Views/RegionWheel.h"
#include "Platform/UIKit/UIKit.h"

class LockAddressEditing {
  public:
    static constexpr const char* kEditLockPath = "%@lock/edit.do";
    static constexpr double kSheetSlide = 0.5;
    static constexpr const char* kNoRegion = "房东暂未设置门锁地区信息";
    static constexpr const char* kNoDetail = "房东暂未设置门锁详细地址";

    // The code sent and stored; the region text read at load; the region text and the detail address
    // of the last save (the detail as stored at load until then).
    std::optional<std::string> regionCode;
    std::string regionAddress, district, address;
    std::shared_ptr<RegionWheel> wheel;
    platform::ui::ViewPtr sheet;
    std::shared_ptr<HFHomeVCModel> detailsModel;

    // "regionCode", "detailAddress" and "regionAddress" (blank ones as empty texts, the code as absent).
    void readStored();
    // Whether the editor must read the current lock's address before it shows or saves one: there is a
    // lock and a session to read it with, and the stored address is not that lock's (read with its
    // details, or saved). Without either nothing can be saved, and the editor's checks say so.
    static bool mustRead();
    // Reads the current lock's details ("%@lock/view.do") under the busy indicator and stores their
    // address for it, then readStored; a failure (a reply without readable details too) goes to the
    // standard alert. `done` hears whether the address is now held.
    void readAddress(BaseViewController& screen, std::function<void(bool held)> done);
    // The rows (`addRows`) and the wheel's preselection, at once when the address is held or `mayRead`
    // is false (the editor's save is refused anyway); else once readAddress has read it, `save` off
    // until then.
    void showOnceHeld(BaseViewController& screen, const platform::ui::ControlPtr& save, bool mayRead,
                      std::function<void()> addRows);
    // The wheel on the picker, turned city column first; `changed` hears the region at every turn
    // once `regionCode` has taken its code.
    void makeWheel(const platform::ui::PickerViewPtr& picker, bool paletteRows,
                   std::function<void(const RegionChoice&)> changed);
    // The region the wheels show; `regionCode` takes its code (kept when it has none).
    RegionChoice setRegionAddress();

    // The sheet slides up over `over` (nothing while it is shown) and down out of it.
    void showSheet(const platform::ui::ViewPtr& over);
    void hideSheet();

    // The save, once the editor's checks have passed: `district` and `address` from what is shown. It
    // reads the lock's details again first and goes out only while the service holds the address the
    // editor showed (fresh_save); one changed on another phone is stored and shown instead.
    void send(BaseViewController& screen, const std::string& regionTitle, const std::string& detail,
              std::function<void()> ending);

    // What a successful save stores on the phone once "修改成功" is dismissed, and the lock it is of
    // (none: a gateway's address, which is no lock's).
    struct StoredAddress {
        std::string regionAddress, detailAddress, regionCode;
        std::optional<std::string> lockId;
    };
    // Any address form's save: `params` posted to `path` under the busy indicator, its URL tracked;
    // a failure in the standard alert; a success as described above, `ending` last.
    static void sendAddress(BaseViewController& screen, const char* path, const nlohmann::json& params,
                            const StoredAddress& stored, std::function<void()> ending);

  private:
    void sendShown(BaseViewController& screen, const std::string& regionTitle, const std::string& detail,
                   std::function<void()> ending);
    // The address as stored when readStored took it ("region_code", "address"), and what shows it.
    nlohmann::json shown_ = nlohmann::json::object();
    std::function<void()> showRows_;
};
