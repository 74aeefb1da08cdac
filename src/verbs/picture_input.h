// Pictures read for the verbs: a GIF87a through the program's own reader, as the G road reads
// it; a .BLD and its .PLT as the B road loads them; any other picture imported through the
// picture module.
#pragma once

#include <string>

#include "input/picture.h"
#include "pictures/framing.h"
#include "shell/run_buffers.h"

namespace huemill::verbs {

// Imports a picture file of any format the picture module reads into frame and palette. Returns
// why it could not, as a sentence part after the file's name; "" when it could.
std::string ImportPictureFile(const std::string& path, pictures::Framing framing,
                              input::FrameSpan frame, input::PaletteSpan palette);

// Reads the picture at path into the buffers' work picture and palette by the road its kind
// takes: a name ending in .BLD (any case) the B road; a file beginning "GIF87a", or a .GIF name
// that is not a GIF89a, the G road (whose refusals are the program's own, "IFBad GIF
// siganture"); anything else ImportPictureFile. Each picture starts from a black palette, as the
// first picture of a run does. Returns why it could not; "" when it could.
std::string ReadAnyPicture(const std::string& path, pictures::Framing framing,
                           shell::RunBuffers& buffers);

// What a failed file operation's numbered error says, without the blanks around the message.
std::string NumberedErrorText(int code);

}  // namespace huemill::verbs
