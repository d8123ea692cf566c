#pragma once
// What the window hands on to the stub's controller: the recipient's clicks, drops and key
// imports. The window knows only this, so it runs without a package (theme preview) and in
// tests against a stand-in.

#include <string>
#include <string_view>
#include <vector>

namespace pakton {

class TStubController {
public:
  virtual void OKClick(std::string_view typedPassword) = 0;
  virtual void CancelClick() = 0;
  virtual void SetTargetFolder(const std::string& folder) = 0;

  // Whether files dropped on the window now would become a reply.
  virtual bool AcceptsDroppedFiles() const = 0;
  virtual void CollectReplyFiles(const std::vector<std::string>& dropped) = 0;
  // Fills the password field from the clipboard or a key file.
  virtual void ImportKey() = 0;

protected:
  // Front ends only borrow their controller, never delete it.
  ~TStubController() = default;
};

}  // namespace pakton
