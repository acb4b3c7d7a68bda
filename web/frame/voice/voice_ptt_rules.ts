// Which key events drive push-to-talk.

// A key typed into a text field is text, not push-to-talk.
export function isTypingTarget(target: EventTarget | null): boolean {
  if (!(target instanceof Element)) return false;
  if (target.tagName === 'INPUT' || target.tagName === 'TEXTAREA') return true;
  if (target instanceof HTMLElement && target.isContentEditable) return true;
  // Not every web view computes isContentEditable; the attribute on the element or an ancestor
  // decides the same question.
  const editable = target.closest('[contenteditable]');
  return editable !== null && editable.getAttribute('contenteditable') !== 'false';
}

// The stored key is usually a key code ("Space", "KeyV"); a key value ("v") matches as well.
export function matchesPttKey(event: Pick<KeyboardEvent, 'code' | 'key'>, pttKey: string): boolean {
  return event.code === pttKey || event.key === pttKey;
}
