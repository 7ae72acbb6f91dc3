#pragma once
// What every backend's entry does once its toolkit is up.

// The application's start-up, its message loop if start-up asks for one, and its exit
// step; 1 when there is no application object.
int RunTheApplication();
