import { act, renderHook } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { useChangedState } from './useChangedState';

describe('useChangedState', () => {
  it('renders for a new value only, and keeps the latest at hand', () => {
    let renders = 0;
    const { result } = renderHook(() => {
      renders += 1;
      return useChangedState(['a']);
    });
    const first = result.current[0];
    act(() => result.current[1](first));
    expect(renders).toBe(1);
    const next = ['b'];
    act(() => result.current[1](next));
    expect(renders).toBe(2);
    expect(result.current[0]).toBe(next);
    expect(result.current[2].current).toBe(next);
  });
});
