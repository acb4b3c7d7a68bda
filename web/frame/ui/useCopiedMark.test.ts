import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { COPIED_MS, useCopiedMark } from './useCopiedMark';

type Clipboard = { writeText: (text: string) => Promise<void> } | undefined;

function useClipboard(clipboard: Clipboard) {
  Object.defineProperty(navigator, 'clipboard', { value: clipboard, configurable: true });
}

const accepting = () => ({ writeText: vi.fn(async (_text: string) => undefined) });

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  vi.useRealTimers();
  Reflect.deleteProperty(navigator, 'clipboard');
});

describe('useCopiedMark', () => {
  it.each([
    ['the default time', undefined, COPIED_MS],
    ['a time of its own', 3_000, 3_000],
  ])('marks the copied item until %s has passed', async (_name, markMs, shownMs) => {
    const clipboard = accepting();
    useClipboard(clipboard);
    const { result } = renderHook(() => useCopiedMark<string>(markMs));
    let answer: boolean | undefined;
    await act(async () => {
      answer = await result.current.copy('m2', 'hello');
    });
    expect(answer).toBe(true);
    expect(clipboard.writeText).toHaveBeenCalledWith('hello');
    expect(result.current.copied).toBe('m2');
    act(() => void vi.advanceTimersByTime(shownMs - 1));
    expect(result.current.copied).toBe('m2');
    act(() => void vi.advanceTimersByTime(1));
    expect(result.current.copied).toBeNull();
  });

  it('a second copy moves the mark and starts its time again', async () => {
    useClipboard(accepting());
    const { result } = renderHook(() => useCopiedMark<string>());
    await act(async () => void (await result.current.copy('a', 'one')));
    act(() => void vi.advanceTimersByTime(1_500));
    await act(async () => void (await result.current.copy('b', 'two')));
    expect(result.current.copied).toBe('b');
    act(() => void vi.advanceTimersByTime(1_500));
    expect(result.current.copied).toBe('b');
    act(() => void vi.advanceTimersByTime(500));
    expect(result.current.copied).toBeNull();
  });

  it.each<[string, Clipboard]>([
    ['a refusing clipboard', { writeText: vi.fn(async () => Promise.reject(new Error('not allowed'))) }],
    ['a clipboard that throws at once', { writeText: vi.fn(() => { throw new Error('no focus'); }) }],
    ['no clipboard at all', undefined],
  ])('%s answers false and leaves the earlier mark as it was', async (_name, failing) => {
    useClipboard(accepting());
    const { result } = renderHook(() => useCopiedMark<string>());
    await act(async () => void (await result.current.copy('a', 'one')));
    useClipboard(failing);
    let answer: boolean | undefined;
    await act(async () => {
      answer = await result.current.copy('b', 'two');
    });
    expect(answer).toBe(false);
    expect(result.current.copied).toBe('a');
    act(() => void vi.advanceTimersByTime(COPIED_MS));
    expect(result.current.copied).toBeNull();
  });

  it.each([
    ['answers false', async () => false, false, null],
    ['throws', async () => Promise.reject(new Error('denied')), false, null],
    ['answers true', async () => true, true, 'log'],
  ])('a copy of its own that %s is marked only on success', async (_name, write, answer, mark) => {
    const { result } = renderHook(() => useCopiedMark<'log'>());
    let got: boolean | undefined;
    await act(async () => {
      got = await result.current.copyWith('log', write);
    });
    expect(got).toBe(answer);
    expect(result.current.copied).toBe(mark);
  });

  it('clear drops the mark, and its old timer does not drop a later one early', async () => {
    useClipboard(accepting());
    const { result } = renderHook(() => useCopiedMark<string>());
    await act(async () => void (await result.current.copy('a', 'one')));
    act(() => result.current.clear());
    expect(result.current.copied).toBeNull();
    act(() => void vi.advanceTimersByTime(1_000));
    await act(async () => void (await result.current.copy('b', 'two')));
    act(() => void vi.advanceTimersByTime(COPIED_MS - 1));
    expect(result.current.copied).toBe('b');
  });

  it('leaves no timer behind on unmount, even for a write that ends afterwards', async () => {
    useClipboard(accepting());
    const { result, unmount } = renderHook(() => useCopiedMark<string>());
    await act(async () => void (await result.current.copy('a', 'one')));
    expect(vi.getTimerCount()).toBe(1);
    let finish: (() => void) | undefined;
    useClipboard({ writeText: () => new Promise<void>((resolve) => (finish = resolve)) });
    const late = result.current.copy('b', 'two');
    unmount();
    expect(vi.getTimerCount()).toBe(0);
    finish?.();
    await expect(late).resolves.toBe(true);
    expect(vi.getTimerCount()).toBe(0);
  });

  it('keeps its functions across renders, so memoised rows are not drawn again', () => {
    const { result, rerender } = renderHook(() => useCopiedMark<string>());
    const { copy, copyWith, clear } = result.current;
    rerender();
    expect(result.current.copy).toBe(copy);
    expect(result.current.copyWith).toBe(copyWith);
    expect(result.current.clear).toBe(clear);
  });
});
