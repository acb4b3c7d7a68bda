// For a box that may cut its text when its column is narrow: its title carries the whole text,
// shown on hover, whatever elements the text is made of. Set after every render, as the text
// may change with any of them.
import { useLayoutEffect, useRef } from 'react';

export function useWholeTextTitle<T extends HTMLElement>() {
  const ref = useRef<T>(null);
  useLayoutEffect(() => {
    const box = ref.current;
    if (!box) return;
    const text = (box.textContent ?? '').replace(/\s+/g, ' ').trim();
    if (box.title !== text) box.title = text;
  });
  return ref;
}
