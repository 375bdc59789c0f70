#pragma once
// The screen dump: every visible window from the lowest level to the highest, each headed by the
// class of the screen it shows (or, for a window of its own such as an alert's, by what it holds)
// and then as indented text in reading order (top to bottom, then left to right), stable from run
// to run:
//
//   screen LoginViewController
//     nav: [< 登录] 设置
//     "手机号"
//     field iphoneField "138"
//     field passwordField "••••••"
//     [登录]
//     [忘记密码 (disabled)]
//     table
//       - "门锁A" "管理员" >
//       - (disabled) "门锁地址"
//       (3 more below)
//       image TTV_dev_list_wifi_3
//   window <alert>
//     <alert>
//       "温馨提示"
//       "手机号不能为空"
//       [确定]
//
// What a view prints is its dumpLine() (labels their text, buttons [title], fields their text
// with secure text masked, switches on or off, segments, rows "-" or "*" selected, "(disabled)" when
// they take no touch or their title is greyed, images only when they are marked as telling something);
// texts side by side on one row print as one line ("门：" "已关闭"); views with a role are groups;
// hidden, fully transparent and off-window views are left out; a list counts the lines a scroll of it
// would bring into view, above and below what shows (OutOfView.h), a row partly in view among them
// when none of what it holds shows.

#include <span>
#include <string>

#include "Platform/UIKit/View.h"

namespace platform::ui {

// The whole screen (lays out what needs layout first).
std::string dumpScreen();
// The screen a window shows, as its dump is headed: its visible controller, or, under an alert (which
// prints as one), the screen that presented it.
std::shared_ptr<ViewController> screenOf(Window& window);
// One view tree, from `view` down, indented by `indent` levels.
std::string dumpView(const ViewPtr& view, int indent = 0);

// The part of `area` (on the window) of a view in a list that no opaque bar drawn in front of the
// list hides: where a finger aims to touch what the dump prints of a row. `area` for a view in no list.
Rect uncoveredInList(const View& view, const Rect& area);

// Every marker the dump prints, with what it tells, for `help`: the README's legend names each one
// (scripts/check-dump-legend.sh), so a view or role that prints a new one adds it here.
struct DumpMarker {
    const char* marker;
    const char* meaning;
};
std::span<const DumpMarker> dumpLegend();

}  // namespace platform::ui
