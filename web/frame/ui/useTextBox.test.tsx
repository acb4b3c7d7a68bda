import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { useRef } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { FILLS_BOX_CHARS, useTextBox } from './useTextBox';

const MAX_PX = 160;

function Box({ kept = '' }: { kept?: string }) {
  const draft = useRef(kept);
  const { box, length, blank, onChange } = useTextBox(draft, MAX_PX);
  return (
    <>
      <textarea aria-label="Message" ref={box} onChange={onChange} />
      <span data-testid="count">{`${length} ${blank ? 'blank' : 'text'}`}</span>
      <span data-testid="draft">{draft.current.length}</span>
    </>
  );
}

const area = () => screen.getByLabelText('Message') as HTMLTextAreaElement;
let frames: FrameRequestCallback[] = [];
let heightReads = 0;

beforeEach(() => {
  frames = [];
  heightReads = 0;
  vi.spyOn(window, 'requestAnimationFrame').mockImplementation((callback) => frames.push(callback));
  vi.spyOn(window, 'cancelAnimationFrame').mockImplementation(() => undefined);
  Object.defineProperty(HTMLTextAreaElement.prototype, 'scrollHeight', {
    configurable: true,
    get() {
      heightReads++;
      return 20 * (this.value.split('\n').length);
    },
  });
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  delete (HTMLTextAreaElement.prototype as { scrollHeight?: number }).scrollHeight;
});

const nextFrame = () =>
  act(() => {
    const due = frames;
    frames = [];
    due.forEach((callback) => callback(0));
  });
const type = (value: string) => fireEvent.change(area(), { target: { value } });

describe('a message box', () => {
  it('starts from the kept text, fitted to it', () => {
    render(<Box kept={'one\ntwo'} />);
    expect(area().value).toBe('one\ntwo');
    expect(area().style.height).toBe('40px');
    expect(screen.getByTestId('count').textContent).toBe('7 text');
  });

  it('is measured once a frame however many changes the frame brings, up to its limit', () => {
    render(<Box />);
    heightReads = 0;
    type('a');
    type('a\nb');
    type('a\nb\nc');
    expect(heightReads).toBe(0);
    nextFrame();
    expect(heightReads).toBe(1);
    expect(area().style.height).toBe('60px');
    type(Array.from({ length: 20 }, () => 'line').join('\n'));
    nextFrame();
    expect(area().style.height).toBe(`${MAX_PX}px`);
    expect(screen.getByTestId('count').textContent).toBe(`${20 * 5 - 1} text`);
  });

  it.each([
    ['a blank text', '  \n ', '4 blank'],
    ['a text', ' hi ', '4 text'],
  ])('counts %s untrimmed and says whether it is blank', (_name, value, expected) => {
    render(<Box />);
    type(value);
    expect(screen.getByTestId('count').textContent).toBe(expected);
  });

  it('fills its limit with a long text without measuring it', () => {
    render(<Box />);
    heightReads = 0;
    type('x'.repeat(FILLS_BOX_CHARS));
    nextFrame();
    expect(heightReads).toBe(0);
    expect(area().style.height).toBe(`${MAX_PX}px`);
  });
});
