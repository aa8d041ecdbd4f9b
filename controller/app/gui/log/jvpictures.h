// The three pictures the message bubbles show, built into the program and stored in the memory
// file system as "warning.png", "error.png" and "message.png".
#pragma once

namespace yrk
{

// Needs the memory file system handler and the PNG image handler to be registered.
void AddBuiltInPictures();

} // namespace yrk
