// Runs `then` once the page has drawn what it was just given: in the task after the next frame,
// or after a short while in a page that makes no frames (hidden, or still starting).
const LONGEST_WAIT_MS = 50;

export function afterDrawing(then: () => void): void {
  let done = false;
  const once = () => {
    if (done) return;
    done = true;
    setTimeout(then, 0);
  };
  if (typeof requestAnimationFrame === 'function') requestAnimationFrame(once);
  setTimeout(once, LONGEST_WAIT_MS);
}
