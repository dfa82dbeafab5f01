// The picture step of Http::GetPicture, shared by the libcurl and the
// browser transfers.
#pragma once

#include <optional>
#include <string>

#include "engine/async/Http.h"

namespace engine::detail {

// The decoded body of an ok response; a body that does not decode makes the
// response not ok, with the decoder's reason (logged).
std::optional<Pixels> DecodePictureBody(const std::string& url, HttpResponse& response);

}  // namespace engine::detail
