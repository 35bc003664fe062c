#pragma once
// Contracts of the UI collections: storage, factories of 0 to 7 creation values, parametrised and keyed views.
#include <vector>

namespace simple_ui::collections {

template <class TView>
class IUiCollectionBase {
 public:
  virtual ~IUiCollectionBase() = default;
  virtual int Count() const = 0;
  virtual void Clear() = 0;
  // The views in the collection's order.
  virtual std::vector<TView*> GetEnumerator() const = 0;
};

template <class TView>
class IUiListCollectionBase : public virtual IUiCollectionBase<TView> {
 public:
  virtual TView* Item(int index) const = 0;
  virtual void Remove(TView* view) = 0;
  virtual void RemoveAt(int index) = 0;
};

template <class TView>
class IUiPooledCollectionBase : public virtual IUiCollectionBase<TView> {
 public:
  virtual void Despawn(TView* view) = 0;
};

template <class TView>
class IUiResizableListCollectionBase : public virtual IUiListCollectionBase<TView> {
 public:
  virtual void Resize(int size) = 0;
};

template <class TKey, class TView>
class IUiUniqueCollectionBase : public virtual IUiCollectionBase<TView> {
 public:
  virtual TView* Item(const TKey& key) const = 0;
  virtual void Remove(const TKey& key) = 0;
  virtual bool Contains(const TKey& key) const = 0;
};

template <class TView>
class IUiStaticCollection : public virtual IUiListCollectionBase<TView> {};
template <class TKey, class TView>
class IUiUniqueStaticCollection : public virtual IUiUniqueCollectionBase<TKey, TView> {};

class IUiFactory {
 public:
  virtual ~IUiFactory() = default;
};

template <class TView, class... TParams>
class IUiFactoryOf : public virtual IUiFactory {
 public:
  static_assert(sizeof...(TParams) <= 7, "at most seven creation values");
  virtual TView* Create(TParams... params) = 0;
};

// Storage joined with the factory of the same arity (keyed: the key is the first creation value).
// The bases are virtual, so a list collection is also an IUiCollection of its arity.
template <class TView, class... TParams>
class IUiCollection : public virtual IUiCollectionBase<TView>, public virtual IUiFactoryOf<TView, TParams...> {};

template <class TView, class... TParams>
class IUiListCollection : public virtual IUiListCollectionBase<TView>, public virtual IUiCollection<TView, TParams...> {};

template <class TView, class... TParams>
class IUiPooledCollection : public virtual IUiPooledCollectionBase<TView>,
                            public virtual IUiCollection<TView, TParams...> {};

template <class TKey, class TView, class... TParams>
class IUiUniqueCollection : public virtual IUiUniqueCollectionBase<TKey, TView>,
                            public virtual IUiCollection<TView, TKey, TParams...> {};

class IParametrizedView {
 public:
  virtual ~IParametrizedView() = default;
};

// A view that takes creation values (for keyed collections the key comes first).
template <class... TParams>
class IParametrizedViewOf : public IParametrizedView {
 public:
  static_assert(sizeof...(TParams) >= 1 && sizeof...(TParams) <= 7, "one to seven creation values");
  virtual void Parametrize(TParams... params) = 0;
};

template <class TKey>
class IUniqueView {
 public:
  virtual ~IUniqueView() = default;
  virtual TKey Key() const = 0;
};

}  // namespace simple_ui::collections
