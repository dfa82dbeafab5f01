#pragma once

namespace engine {

// Reads one authored value of type F; see FieldCodec.h.
template <class F, class Enable = void>
struct FieldCodec;

}  // namespace engine
