// What the libcurl and the browser transfers of Http share: local files and
// the picture step of GetPicture.
#pragma once

#include <optional>
#include <string>

#include "engine/async/Http.h"

namespace engine::detail {

// The decoded body of an ok response; a body that does not decode makes the
// response not ok, with the decoder's reason (logged).
std::optional<Pixels> DecodePictureBody(const std::string& url, HttpResponse& response);

// The local path of a plain file URL ("file:///p" or "file://localhost/p",
// percent-escapes decoded), or nothing for any other form.
std::optional<std::string> LocalFilePath(const std::string& url);
// A local file read at once, with the answers libcurl gives for one.
HttpResponse ReadLocalFile(const std::string& url, const std::string& path, const HttpOptions& options);

}  // namespace engine::detail
