import { useCallback, useEffect, useState } from 'react';

// The set with page `i` in it or not: the same set when nothing changes, so React keeps it.
export function withPage(set: ReadonlySet<number>, i: number, on: boolean): ReadonlySet<number> {
  if (set.has(i) === on) return set;
  const next = new Set(set);
  if (on) next.add(i);
  else next.delete(i);
  return next;
}

// The pages (`[data-page]` boxes in the scroller) within two views' height of what the scroller
// shows: only those are drawn. One observer watches every box; `layout` changes when the boxes
// do (another document, another outline), which watches them anew.
export function useNearPages(scroller: HTMLElement | null, layout: unknown): ReadonlySet<number> {
  const [near, setNear] = useState<ReadonlySet<number>>(() => new Set());
  useEffect(() => {
    if (!scroller) return;
    const observer = new IntersectionObserver(
      (entries) =>
        setNear((set) =>
          entries.reduce(
            (s, e) => withPage(s, Number((e.target as HTMLElement).dataset.page), e.isIntersecting),
            set,
          ),
        ),
      { root: scroller, rootMargin: '200% 0px' },
    );
    scroller.querySelectorAll('[data-testid=pdf-page]').forEach((el) => observer.observe(el));
    return () => observer.disconnect();
  }, [scroller, layout]);
  return near;
}

// The pages whose picture is shown, as they report it.
export function useShownPages() {
  const [shown, setShown] = useState<ReadonlySet<number>>(() => new Set());
  const onRendered = useCallback(
    (i: number, on: boolean) => setShown((set) => withPage(set, i, on)),
    [],
  );
  return { shown, onRendered };
}
