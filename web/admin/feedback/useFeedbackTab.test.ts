import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { FeedbackItem } from '../../frame/api/types';
import { networkFailure, replyFailure } from '../../frame/api/failures';
import { useFeedbackTab } from './useFeedbackTab';

const fakes = vi.hoisted(() => ({ api: { getAdminFeedback: vi.fn(), updateFeedback: vi.fn(), deleteFeedback: vi.fn(), adjustTovrenBucks: vi.fn() } }));
vi.mock('../../frame/api/client', async (original) => ({ ...(await original<object>()), apiClient: fakes.api }));

const item = (id: string, fields: Partial<FeedbackItem> = {}) => ({ id, appId: null, category: 'bug', title: `T ${id}`, content: '', status: 'open', userId: `u_${id}`, userName: `N ${id}`, ...fields }) as FeedbackItem;

async function loaded(list: FeedbackItem[]) {
  fakes.api.getAdminFeedback.mockResolvedValue(list);
  const hook = renderHook(() => useFeedbackTab());
  await act(() => hook.result.current.loadFeedback());
  return hook;
}

beforeEach(() => {
  for (const fn of Object.values(fakes.api)) fn.mockReset();
  fakes.api.updateFeedback.mockResolvedValue(undefined);
  fakes.api.adjustTovrenBucks.mockResolvedValue({ newBalance: 70 });
});
afterEach(() => vi.restoreAllMocks());

describe('grant bounty', () => {
  it.each<[FeedbackItem['status'], FeedbackItem['status'], boolean]>([
    ['open', 'in_progress', true],
    ['reviewed', 'reviewed', false],
  ])('on an item in %s leaves it %s', async (status, after, patched) => {
    const { result } = await loaded([item('a', { status, adminNotes: 'n' })]);
    const setBalance = vi.fn();
    await act(() => result.current.grantBounty(result.current.items[0], setBalance));
    expect(fakes.api.adjustTovrenBucks).toHaveBeenCalledWith('u_a', 50, 'Playtest Reward: Feedback on "T a"');
    expect(setBalance).toHaveBeenCalledWith('u_a', 70);
    expect(result.current.items[0].status).toBe(after);
    expect(fakes.api.updateFeedback.mock.calls).toEqual(patched ? [['a', { status: 'in_progress' }]] : []);
    expect(result.current.message).toEqual({ text: 'Granted 50 Tovren Bucks to N a!', type: 'success' });
  });

  it('a failed grant leaves the status alone', async () => {
    const { result } = await loaded([item('a')]);
    fakes.api.adjustTovrenBucks.mockRejectedValue(networkFailure(new TypeError('Failed to fetch')));
    await act(() => result.current.grantBounty(result.current.items[0], vi.fn()));
    expect(fakes.api.updateFeedback).not.toHaveBeenCalled();
    expect(result.current.message).toEqual({ text: 'Failed to grant Tovren Bucks: the web service cannot be reached.', type: 'error' });
  });

  it('a failed status advance only logs; the grant stands', async () => {
    const { result } = await loaded([item('a')]);
    fakes.api.updateFeedback.mockRejectedValue(new Error('down'));
    const log = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    await act(() => result.current.grantBounty(result.current.items[0], vi.fn()));
    expect(log).toHaveBeenCalledWith('Could not auto-advance status after reward:', expect.any(Error));
    expect(result.current.message?.type).toBe('success');
  });

  it('refuses an anonymous item in the tab, not in an alert', async () => {
    const { result } = await loaded([item('a', { userId: undefined })]);
    const alert = vi.spyOn(window, 'alert').mockImplementation(() => undefined);
    await act(() => result.current.grantBounty(result.current.items[0], vi.fn()));
    expect(result.current.message).toEqual({ text: 'This feedback was submitted anonymously or without an authenticated account.', type: 'error' });
    expect(alert).not.toHaveBeenCalled();
    expect(fakes.api.adjustTovrenBucks).not.toHaveBeenCalled();
  });
});

describe('load, select and delete', () => {
  it('selects the first item with its notes only when nothing is selected', async () => {
    const { result } = await loaded([item('a', { adminNotes: 'first' }), item('b')]);
    expect(result.current.selectedId).toBe('a');
    expect(result.current.notes).toBe('first');
    act(() => result.current.select(result.current.items[1]));
    await act(() => result.current.loadFeedback());
    expect(result.current.selectedId).toBe('b');
  });

  it('deleting the selected last item leaves nothing selected', async () => {
    const { result } = await loaded([item('a')]);
    vi.spyOn(window, 'confirm').mockReturnValue(true);
    await act(() => result.current.deleteItem('a'));
    expect(result.current.items).toEqual([]);
    expect(result.current.selected).toBeNull();
  });

  it('a failed status change keeps the stored status and says why', async () => {
    const { result } = await loaded([item('a')]);
    fakes.api.updateFeedback.mockRejectedValue(replyFailure(503, 'Failed to update feedback'));
    await act(() => result.current.changeStatus('archived'));
    expect(result.current.items[0].status).toBe('open');
    expect(result.current.message).toEqual({ text: 'Failed to update feedback: the web service failed to handle the request (HTTP 503).', type: 'error' });
  });

  it('a failed deletion keeps the item and says why in the tab, not in an alert', async () => {
    const { result } = await loaded([item('a'), item('b')]);
    vi.spyOn(window, 'confirm').mockReturnValue(true);
    const alert = vi.spyOn(window, 'alert').mockImplementation(() => undefined);
    fakes.api.deleteFeedback.mockRejectedValue(new Error('Admin authentication required'));
    await act(() => result.current.deleteItem('a'));
    expect(result.current.items.map((entry) => entry.id)).toEqual(['a', 'b']);
    expect(result.current.message).toEqual({ text: 'Failed to delete feedback: Admin authentication required.', type: 'error' });
    expect(alert).not.toHaveBeenCalled();
  });
});
