#pragma once
// The application's life in the program, as a phone gives it to a process: launched over the home,
// the settings and the world in force, and ended as a process that quits or is killed ends. A relaunch
// is one after the other, over the same home, phone and world.

namespace application_life {

// Begins the application's run on the loop (a new one after end()), gives the application its
// delegate and launches it.
void launch();
// Ends the application whole: its work on the run loop, with whatever is posted for it later
// (platform::RunLoop::endApplicationRun), its window and screens, and its single instances
// (platform::Registry::endApplication). The home, the phone's state and the world stay.
void end();

}  // namespace application_life
