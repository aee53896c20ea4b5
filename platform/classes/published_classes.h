// Every class declared with ZERVA_PUBLISHED, registered or not: the macro
// lists the class at static initialisation, so that tests can walk them all.
// A class whose source file the program does not link (an unused object
// file of a static library) is not listed. Class references are made when
// PublishedClasses asks for them, not while the list is filled.
#pragma once

#include <vector>

class TMetaClass;

// For ZERVA_PUBLISHED: lists the class whose reference static_class gives;
// answers true.
bool ListPublishedClass(TMetaClass* (*static_class)());
// Every listed class, in the order listed.
std::vector<TMetaClass*> PublishedClasses();
