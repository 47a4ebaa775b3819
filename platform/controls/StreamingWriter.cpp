/*
 * Turns a component and everything its root owns into a TFormObject tree. WriteComponentTree wraps
 * the root in a Writer, which records each component's name, class name and non-default
 * properties, then recurses into the children that the component's GetChildren lists. The
 * properties come from the property list for each object's class name. Nested objects are
 * flattened into dotted paths on the same node. The Writer's set of written components keeps each
 * component to a single node, and WriteComponentText formats the finished tree as text.
 */
#include "platform/controls/StreamingWriter.h"

#include <optional>
#include <set>

#include "platform/base/CodePage.h"
#include "platform/controls/StreamingRegistry.h"

namespace bellcut {
namespace {

class Writer {
 public:
  explicit Writer(TComponent* root) : root_(root) {}

  TFormObject WriteComponent(TComponent* c) {
    TFormObject node;
    node.Name = c->Name();
    node.ClassName = std::string(c->ClassName());
    // The component is marked before its children are visited, so a GetChildren that lists it
    // again, or lists one of its ancestors, is skipped instead of recursing forever.
    written_.insert(c);
    WriteProperties(node, *c, "", 0);
    c->GetChildren(
        [&](TComponent* child) {
          // Only what the root owns belongs to its resource, and each
          // component once, whatever a GetChildren override lists.
          if (child == nullptr || child->Owner() != root_ || written_.count(child) != 0) return;
          node.Children.push_back(WriteComponent(child));
        },
        root_);
    return node;
  }

 private:
  void WriteProperties(TFormObject& node, TObject& obj, const std::string& prefix, int depth) {
    // An object that (directly or not) publishes itself would never end.
    if (depth > MaxFormNesting) throw EWriteError("Nested objects too deep at " + prefix);
    for (const auto& p : GetPropList(obj.ClassName())) {
      // A Stored predicate that answers false drops the property even when its value differs from
      // the default.
      if (p->Stored && !p->Stored(obj)) continue;
      // Nesting builds the path: a property Size of a nested object published as Font is written
      // as "Font.Size", and one level deeper as "Font.X.Size".
      const std::string path = prefix + p->Name;
      if (p->Kind == TPropKind::Object) {
        // A nested object writes its own properties under its path.
        TPersistent* nested = p->GetObject(obj);
        // A null nested object writes nothing, not even an empty entry.
        if (nested != nullptr) WriteProperties(node, *nested, path + ".", depth + 1);
        continue;
      }
      std::optional<TFormValue> v = ValueOf(*p, obj, path);
      if (v) node.Properties.push_back({path, std::move(*v), 0});
    }
  }

  // The value a property is written with, or nothing when it keeps its
  // default (or has nothing to write).
  std::optional<TFormValue> ValueOf(const TPropInfo& prop, TObject& obj, const std::string& path) const {
    const TPropInfo* p = &prop;
    TFormValue v;
    switch (p->Kind) {
      case TPropKind::Integer:
      case TPropKind::Color: {
        const std::int64_t value = p->GetOrd(obj);
        // With no OrdDefault there is nothing to compare against, so every value is written.
        if (p->OrdDefault && *p->OrdDefault == value) return std::nullopt;
        // A value that Idents can name is written as that identifier; any other value is written
        // as a plain integer.
        const std::string* name = p->Idents ? p->Idents->NameOf(value) : nullptr;
        if (name != nullptr) {
          v.Type = TFormValueType::Ident;
          v.Text = *name;
        } else {
          v.Type = TFormValueType::Integer;
          v.Int = value;
        }
        break;
      }
      case TPropKind::Boolean: {
        // Any nonzero value is folded to 1 first, so a stored 5 still matches a default of 1 and
        // is skipped.
        const std::int64_t value = p->GetOrd(obj) != 0 ? 1 : 0;
        if (p->OrdDefault && *p->OrdDefault == value) return std::nullopt;
        v.Type = TFormValueType::Ident;
        v.Text = value != 0 ? "True" : "False";
        break;
      }
      case TPropKind::Enumeration: {
        const std::int64_t value = p->GetOrd(obj);
        if (p->OrdDefault && *p->OrdDefault == value) return std::nullopt;
        // Only values 0 to Names.size()-1 have a name to write; anything else is an error rather
        // than a number in the output.
        if (value < 0 || value >= static_cast<std::int64_t>(p->Enum->Names.size()))
          throw EWriteError(path + " holds " + std::to_string(value) + ", which is no " + p->Enum->Name + " value");
        v.Type = TFormValueType::Ident;
        v.Text = p->Enum->Names[static_cast<std::size_t>(value)];
        break;
      }
      case TPropKind::Set: {
        // Bit i stands for element i: bits 0b101 with Names {A,B,C} give the items A and C, in bit
        // order.
        const auto bits = static_cast<std::uint64_t>(p->GetOrd(obj));
        if (p->OrdDefault && static_cast<std::uint64_t>(*p->OrdDefault) == bits) return std::nullopt;
        v.Type = TFormValueType::Set;
        for (std::size_t i = 0; i < 64; ++i) {
          if ((bits & (std::uint64_t{1} << i)) == 0) continue;
          if (i >= p->Enum->Names.size())
            throw EWriteError(path + " holds element " + std::to_string(i) + ", which is no " + p->Enum->Name + " value");
          v.Items.push_back(p->Enum->Names[i]);
        }
        break;
      }
      case TPropKind::String: {
        std::string value = p->GetStr(obj);
        if (p->StrDefault && *p->StrDefault == value) return std::nullopt;
        v.Type = TFormValueType::String;
        // The default check uses the string as the getter returns it; only the written text is
        // converted to UTF-8.
        v.Text = ToUtf8(value);
        break;
      }
      case TPropKind::Binary:
        v.Type = TFormValueType::Binary;
        v.Bytes = p->GetBinary(obj);
        // Binary and event values have no default; an empty result is what leaves them out.
        if (v.Bytes.empty()) return std::nullopt;
        break;
      case TPropKind::Event:
        v.Type = TFormValueType::Ident;
        v.Text = p->GetMethodName(obj);
        if (v.Text.empty()) return std::nullopt;
        break;
      case TPropKind::Component: {
        TComponent* target = p->GetComponent(obj);
        // Only names the reader can find again: the root and what it owns.
        if (target == nullptr || target->Name().empty() || (target != root_ && target->Owner() != root_))
          return std::nullopt;
        v.Type = TFormValueType::Ident;
        v.Text = target->Name();
        break;
      }
      case TPropKind::Object:
        break;  // written by WriteProperties
    }
    return v;
  }

  TComponent* root_;
  std::set<TComponent*> written_;
};

}  // namespace

TFormObject WriteComponentTree(TComponent* Root) {
  // A null root is refused here, before any Writer exists.
  if (Root == nullptr) throw EWriteError("No component to write");
  return Writer(Root).WriteComponent(Root);
}

std::string WriteComponentText(TComponent* Root) { return FormatFormText(WriteComponentTree(Root)); }

}  // namespace bellcut
