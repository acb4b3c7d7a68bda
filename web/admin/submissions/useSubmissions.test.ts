import { act, renderHook } from '@testing-library/react';
import { useRef, useState } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { CatalogApp } from '../../frame/catalog/types';
import { useSubmissions, type SubmissionEntry } from './useSubmissions';

const fakes = vi.hoisted(() => ({ api: { getPendingSubmissions: vi.fn(), reviewAppSubmission: vi.fn(), submitAppForPublic: vi.fn(), cancelAppSubmission: vi.fn() } }));
vi.mock('../../frame/api/client', async (original) => ({ ...(await original<object>()), apiClient: fakes.api }));

const ENTRY = { id: 'rope', name: 'Rope Rally', submissionStatus: 'pending', defaultAccess: 'invite_only' } as SubmissionEntry;

function useHarness(isAdmin: boolean, form: CatalogApp) {
  const [titleForm, setTitleForm] = useState(form);
  const formRef = useRef(titleForm);
  formRef.current = titleForm;
  const selectedIdRef = useRef<string | null>(form.id);
  const submissions = useSubmissions(isAdmin, { formRef, selectedIdRef, setTitleForm } as never, async () => undefined);
  return { submissions, titleForm };
}

beforeEach(() => {
  for (const fn of Object.values(fakes.api)) fn.mockReset();
  fakes.api.getPendingSubmissions.mockResolvedValue([]);
  fakes.api.reviewAppSubmission.mockResolvedValue({});
});
afterEach(() => vi.restoreAllMocks());

describe('deny from the queue', () => {
  it('a cancelled prompt sends nothing', async () => {
    vi.spyOn(window, 'prompt').mockReturnValue(null);
    const { result } = renderHook(() => useHarness(true, ENTRY));
    await act(() => result.current.submissions.denyFromQueue(ENTRY));
    expect(window.prompt).toHaveBeenCalledWith('Provide feedback / reason for denying "Rope Rally":');
    expect(fakes.api.reviewAppSubmission).not.toHaveBeenCalled();
    expect(result.current.titleForm.submissionStatus).toBe('pending');
  });

  it('an empty reason is sent as an empty text and the open editor copy turns rejected', async () => {
    vi.spyOn(window, 'prompt').mockReturnValue('');
    const { result } = renderHook(() => useHarness(true, ENTRY));
    await act(() => result.current.submissions.denyFromQueue(ENTRY));
    expect(fakes.api.reviewAppSubmission).toHaveBeenCalledWith('rope', 'deny', '');
    expect(fakes.api.getPendingSubmissions).toHaveBeenCalled();
    expect(result.current.titleForm).toMatchObject({ submissionStatus: 'rejected', defaultAccess: 'invite_only', submissionNotes: '' });
  });
});

describe('approve', () => {
  it('turns the editor copy of the same title public without touching another', async () => {
    const { result } = renderHook(() => useHarness(true, ENTRY));
    await act(() => result.current.submissions.review('rope', 'approve'));
    expect(fakes.api.reviewAppSubmission).toHaveBeenCalledWith('rope', 'approve', undefined);
    expect(result.current.titleForm).toMatchObject({ submissionStatus: 'approved', defaultAccess: 'public' });

    const other = renderHook(() => useHarness(true, { ...ENTRY, id: 'other' }));
    await act(() => other.result.current.submissions.review('rope', 'approve'));
    expect(other.result.current.titleForm.submissionStatus).toBe('pending');
  });

  it('a refusal is kept for its title, not alerted, and leaves the copy alone', async () => {
    fakes.api.reviewAppSubmission.mockRejectedValue(new Error('Already reviewed'));
    const alert = vi.spyOn(window, 'alert').mockImplementation(() => undefined);
    const { result } = renderHook(() => useHarness(true, ENTRY));
    await act(() => result.current.submissions.review('rope', 'approve'));
    expect(alert).not.toHaveBeenCalled();
    expect([result.current.submissions.failureFor('rope'), result.current.submissions.failureFor('other')]).toEqual(['Failed to review submission: Already reviewed.', null]);
    expect(result.current.titleForm.submissionStatus).toBe('pending');
    expect(result.current.submissions.reviewing).toBe(false);
  });
});
