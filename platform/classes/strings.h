// TStrings: the abstract list of strings with an object per string, the
// "name=value" view of its lines, its text form and update brackets.
//
// Text is every line followed by CR LF; setting it splits at CR, LF and
// CR LF (a final break adds no empty line). Names and values split a line at
// its first '='; names compare like CompareStrings (case-insensitive unless a
// subclass says otherwise). BeginUpdate/EndUpdate nest; SetUpdateState hears
// the outermost opening and closing.
#pragma once

#include "platform/classes/persistent.h"

class TReader;
class TWriter;

class TStrings : public TPersistent {
  ZERVA_CLASS(TStrings, TPersistent)

  virtual int Count() const = 0;
  virtual AnsiString Strings(int index) const = 0;
  // Base: replaces the line, keeping its object.
  virtual void SetString(int index, const AnsiString& s);
  virtual TObject* Objects(int) const { return nullptr; }
  virtual void SetObject(int, TObject*) {}

  // The index of the new line.
  virtual int Add(const AnsiString& s);
  virtual int AddObject(const AnsiString& s, TObject* object);
  void AddStrings(TStrings* strings);
  virtual void Insert(int index, const AnsiString& s) = 0;
  void InsertObject(int index, const AnsiString& s, TObject* object);
  virtual void Delete(int index) = 0;
  virtual void Clear() = 0;

  // -1 when absent.
  virtual int IndexOf(const AnsiString& s) const;
  int IndexOfObject(const TObject* object) const;
  int IndexOfName(const AnsiString& name) const;
  AnsiString Names(int index) const;
  AnsiString ValueFromIndex(int index) const;
  // "" when no line has the name.
  AnsiString Values(const AnsiString& name) const;
  // Sets the value of the first line with the name, adds a line, or (for an
  // empty value) deletes the line.
  void SetValue(const AnsiString& name, const AnsiString& value);

  AnsiString Text() const;
  virtual void SetText(const AnsiString& text);

  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const { return update_count_; }

  // From another TStrings: the same lines and objects.
  void Assign(TPersistent* source) override;
  // Streams the lines as the list property "Strings".
  void DefineProperties(TFiler* filer) override;

 protected:
  virtual void SetUpdateState(bool) {}
  virtual int CompareStrings(const AnsiString& a, const AnsiString& b) const { return AnsiCompareText(a, b); }

 private:
  void read_data(TReader* reader);
  void write_data(TWriter* writer);
  int update_count_ = 0;
};
