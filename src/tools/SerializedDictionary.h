// The game's name for the dictionary stored as a list of key/value elements (the settings file's too).
#pragma once

#include "engine/SerializedDictionary.h"

namespace skerry {

// Lives in the engine so that stored settings can use it; the game reaches it by this name.
template <class TKey, class TValue>
using SerializedDictionary = engine::SerializedDictionary<TKey, TValue>;
template <class TKey, class TValue>
using SerializedDictionaryElement = engine::SerializedDictionaryElement<TKey, TValue>;

}  // namespace skerry
