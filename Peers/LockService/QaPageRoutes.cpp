/*
 * Serves a fixed table of help pages, each put together once at registration and returned
 * unchanged for every request.
 */
#include "Peers/LockService/QaPageRoutes.h"

namespace lockservice {

namespace {

struct QaPage {
    const char* path;
    const char* title;
    const char* body;
};

const QaPage kQaPages[] = {
    {"vdr/qa/about_us.html", kAboutPageTitle,
     "<p>岚启门锁让家门用手机打开：蓝牙开门、远程授权、临时密码和门卡，开门记录随时可查。</p>"},
    {"vdr/qa/flock.html", kLockHelpPageTitle,
     "<h3>怎样添加门锁？</h3><p>在设备列表点“添加”，按提示靠近门锁完成绑定。</p>"
     "<h3>怎样给家人授权？</h3><p>在门锁的成员页添加成员，填写手机号码即可。</p>"},
    {"vdr/qa/block.html", kBleLockHelpPageTitle,
     "<h3>手机打不开门怎么办？</h3><p>请打开手机蓝牙并靠近门锁，或使用密码和门卡开门。</p>"},
};

// Title and body go in without escaping, so table entries must already be valid HTML.
std::string qaPageHTML(const QaPage& page) {
    return std::string("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>") + page.title +
           "</title></head><body><h2>" + page.title + "</h2>" + page.body + "</body></html>";
}

}  // namespace

void addQaPageRoutes(LockService& service) {
    for (const auto& page : kQaPages) {
        // The handler owns its copy of the finished page and ignores the form.
        service.getRoute(page.path, [html = qaPageHTML(page)](const Form&) {
            return RawReply{200, "text/html; charset=utf-8", html};
        });
    }
}

}  // namespace lockservice
