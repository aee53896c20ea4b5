// The second phase of building a form or frame: reading its stored layout
// (text or binary form stream) into an instance that is already fully
// constructed, so that handlers bound by name reach the instance's own
// class and its Loaded override runs.
//
//   auto* form = CreateFromStream<TSearchForm>(owner, stream);
//
// The stream is untrusted; a malformed one raises EReadError or
// EParserError and, in CreateFromStream, frees the half-read instance.
#pragma once

#include "platform/classes/component.h"
#include "platform/classes/stream.h"

// Reads the form stream at the stream's position into instance.
void ReadFormStream(TComponent* instance, TStream* stream);
// The same from the text form held in a string.
void ReadFormText(TComponent* instance, const AnsiString& text);

// Constructs a T owned by owner, then reads the stream into it.
template <class T>
T* CreateFromStream(TComponent* owner, TStream* stream) {
  TOwnedPtr<T> instance(new T(owner));
  ReadFormStream(instance.get(), stream);
  return instance.release();
}

template <class T>
T* CreateFromText(TComponent* owner, const AnsiString& text) {
  TOwnedPtr<T> instance(new T(owner));
  ReadFormText(instance.get(), text);
  return instance.release();
}
