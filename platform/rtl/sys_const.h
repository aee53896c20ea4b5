// Message texts of the run-time library and the object model.
//
// These are the platform's own texts; the component layer matches some of
// them, so they are kept in one place.
#pragma once

// Arguments fill the placeholders by position, so changing the number, order or kind of
// placeholders in a text means changing the code that raises it too.
inline constexpr const char* SInvalidInteger = "'%s' is not a valid integer value";
inline constexpr const char* SInvalidFloat = "'%s' is not a valid floating point value";
inline constexpr const char* SInvalidFormat = "Format '%s' invalid or incompatible with argument";
inline constexpr const char* SArgumentMissing = "No argument for format '%s'";
inline constexpr const char* SFloatOverflow = "Floating point overflow";
// The value goes in as text, so the caller has to format it first.
inline constexpr const char* SDateTimeRange = "Date and time value %s is out of range";
inline constexpr const char* SDateEncodeError = "Invalid argument to date encode";
inline constexpr const char* STimeEncodeError = "Invalid argument to time encode";
// The source type comes first, then the target: reading the string "abc" as an integer gives
// "Could not convert variant of type (String) into type (Integer)".
inline constexpr const char* SVarTypeCouldNotConvert = "Could not convert variant of type (%s) into type (%s)";
// Same order as above, for a value that converts but does not fit: 300 into a byte gives
// "(Integer) into type (Byte)".
inline constexpr const char* SVarOverflow = "Overflow while converting variant of type (%s) into type (%s)";
inline constexpr const char* SOutOfMemory = "Out of memory: the system refused the memory this needs.";
// Takes a number and then a text, which lands on a second line after the carriage return and line
// feed.
inline constexpr const char* SOSError = "System Error.  Code: %d.\r\n%s";
inline constexpr const char* SUnkOSError = "A call to an OS function failed";
// Takes the offending index as an integer, unlike the texts that quote a string.
inline constexpr const char* SListIndexError = "List index out of bounds (%d)";
inline constexpr const char* SListCapacityError = "List capacity out of bounds (%d)";
inline constexpr const char* SDuplicateString = "String list does not allow duplicates";
inline constexpr const char* SSortedListError = "Operation not allowed on sorted string list";
inline constexpr const char* SDuplicateName = "A component named %s already exists";
inline constexpr const char* SInvalidName = "'%s' is not a valid component name";
inline constexpr const char* SClassNotFound = "Class %s not found";
inline constexpr const char* SFreedByCalledCode =
    "A %s was freed by code that the library called; the operation cannot go on";
inline constexpr const char* SApplicationHandlerFailed = "A handler of the application failed: %s";
inline constexpr const char* SDuplicateClass = "A class named %s already exists";
// The class assigned from comes first, the class assigned to second.
inline constexpr const char* SAssignError = "Cannot assign a %s to a %s";
inline constexpr const char* SInvalidPropertyValue = "Invalid property value";
inline constexpr const char* SUnknownProperty = "Property %s does not exist";
inline constexpr const char* SReadOnlyProperty = "Property is read-only";
inline constexpr const char* SAbstractClass = "Cannot create an instance of the abstract class %s";
inline constexpr const char* SControlParentLoop = "Control '%s' cannot be placed inside itself";
inline constexpr const char* SCannotFocus = "Cannot focus a disabled or invisible window";
// Takes a description as text, where SOSError starts with a numeric code.
inline constexpr const char* SThreadCreateError = "Thread creation error: %s";
