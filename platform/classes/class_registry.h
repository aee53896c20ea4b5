// The process-wide registry of classes that stored forms may name.
//
// Names are matched case-insensitively. Registering a class again is
// harmless; another class under a registered name raises EFilerError. The
// palette records (RegisterComponents, RegisterNoIcon) are kept for design
// tools and register the classes as well. Safe to use from any thread.
#pragma once

#include <initializer_list>
#include <vector>

#include "platform/classes/tobject.h"

void RegisterClass(TMetaClass* cls);
void RegisterClasses(std::initializer_list<TMetaClass*> classes);
void UnRegisterClass(TMetaClass* cls);
// The registered class of that name, or null.
TMetaClass* GetClass(const AnsiString& name);
// The same, or EClassNotFound "Class %s not found".
TMetaClass* FindClass(const AnsiString& name);
// Every registered class, in the order registered.
std::vector<TMetaClass*> RegisteredClasses();

void RegisterComponents(const AnsiString& page, std::initializer_list<TMetaClass*> classes);
void RegisterNoIcon(std::initializer_list<TMetaClass*> classes);
// The palette page of a component class ("" when it has none).
AnsiString GetComponentPage(TMetaClass* cls);
// The classes of a palette page in the order they were put there.
std::vector<TMetaClass*> GetPageComponents(const AnsiString& page);
