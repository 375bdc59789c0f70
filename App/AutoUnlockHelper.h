#pragma once
// The automatic unlock's hooks on the application's life cycle. Nothing starts an automatic unlock
// (the application only relays the server's commands), so the hooks only keep the in-background
// flag.

class AutoUnlockHelper {
  public:
    static AutoUnlockHelper& sharedInstance();
    void applicationDidEnterBackground() {}
    // Ends whatever ran in the background: nothing does today.
    void applicationWillEnterForeground() { inBackground_ = false; }
    bool isInBackground() const { return inBackground_; }

  private:
    bool inBackground_ = false;
};
