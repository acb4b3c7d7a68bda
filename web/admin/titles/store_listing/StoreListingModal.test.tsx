import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { aiService, type AnnouncementDraft, type StoreListingDraft } from '../../../frame/ai/ai_service';
import { StoreListingModal, type StoreListingModalProps } from './StoreListingModal';

const draft = (fields: Partial<StoreListingDraft> = {}): StoreListingDraft => ({
  taglines: ['Swing hard.', 'Fall with style.'],
  selectedTagline: 'Swing hard.',
  description: '## Generated copy',
  gameplayPillars: ['Tether'],
  suggestedTags: ['B', 'C'],
  targetAudience: 'Racers',
  ...fields,
});
const announcement = (formattedContent: string): AnnouncementDraft => ({ channel: 'discord', announcementType: 'new_build', title: 'T', formattedContent });

async function settle() {
  for (let i = 0; i < 5; i += 1) await act(async () => undefined);
}

async function open(extra: Partial<StoreListingModalProps> = {}) {
  const props: StoreListingModalProps = {
    isOpen: true,
    onClose: vi.fn(),
    appName: 'Rope Rally',
    currentTagline: 'Old line',
    currentDescription: 'Title description',
    currentTags: ['A', 'B'],
    engine: 'godot',
    bountyAmount: 75,
    onApplyStoreListing: vi.fn(),
    onOpenAiAssistant: vi.fn(),
    ...extra,
  };
  const view = render(<StoreListingModal {...props} />);
  await settle();
  return { props, view };
}

const tab = (name: string) => fireEvent.click(screen.getByRole('tab', { name }));
const button = (name: string | RegExp) => screen.getByRole('button', { name });

let listing: ReturnType<typeof vi.spyOn>;
let announce: ReturnType<typeof vi.spyOn>;
let objectives: ReturnType<typeof vi.spyOn>;
let writeText: ReturnType<typeof vi.fn>;

beforeEach(() => {
  listing = vi.spyOn(aiService, 'generateStoreListing').mockResolvedValue(draft());
  announce = vi.spyOn(aiService, 'generateAnnouncement').mockResolvedValue(announcement('Hello **Discord**\nline two'));
  objectives = vi.spyOn(aiService, 'generatePlaytestObjectives').mockResolvedValue(['Win a match', 'Report a crash']);
  writeText = vi.fn().mockResolvedValue(undefined);
  Object.defineProperty(navigator, 'clipboard', { value: { writeText }, configurable: true });
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('storefront copy', () => {
  it('is generated once on opening, and a new tone only with Regenerate', async () => {
    await open();
    expect(listing).toHaveBeenCalledTimes(1);
    expect(listing).toHaveBeenCalledWith({
      appName: 'Rope Rally',
      currentTagline: 'Old line',
      currentDescription: 'Title description',
      currentTags: ['A', 'B'],
      engine: 'godot',
      tone: 'Punchy & High-Octane',
    });
    fireEvent.change(screen.getByRole('combobox'), { target: { value: 'Casual & Humorous' } });
    await settle();
    expect(listing).toHaveBeenCalledTimes(1);
    fireEvent.click(button('Regenerate Storefront Copy'));
    await settle();
    expect(listing).toHaveBeenCalledTimes(2);
    expect(listing.mock.calls[1][0]).toMatchObject({ tone: 'Casual & Humorous' });
  });

  it('merges the title tags with the suggestions; a chip turned off is not applied', async () => {
    const { props } = await open();
    expect(screen.getByText('Discovery Tags (3 active)')).toBeTruthy();
    // Only the suggestions have chips; A is counted and applied all the same.
    expect(screen.getAllByRole('button', { pressed: true }).map((chip) => chip.textContent)).toEqual(['B', 'C']);
    fireEvent.click(screen.getByRole('button', { name: 'B', pressed: true }));
    fireEvent.click(screen.getByRole('radio', { name: 'Fall with style.' }));
    fireEvent.change(screen.getByLabelText('Store Description (Markdown Supported)'), { target: { value: 'My own words' } });
    expect(screen.getByText('12 characters')).toBeTruthy();
    fireEvent.click(button('Apply to Store Listing'));
    expect(props.onApplyStoreListing).toHaveBeenCalledWith({ tagline: 'Fall with style.', description: 'My own words', tags: ['A', 'C'] });
  });

  it('shows "Applied to Project!" and closes 1,200 ms after applying', async () => {
    const { props } = await open();
    vi.useFakeTimers();
    fireEvent.click(button('Apply to Store Listing'));
    expect(button('Applied to Project!')).toBeTruthy();
    act(() => vi.advanceTimersByTime(1_199));
    expect(props.onClose).not.toHaveBeenCalled();
    act(() => vi.advanceTimersByTime(1));
    expect(props.onClose).toHaveBeenCalledTimes(1);
  });

  it('a rejected generation leaves only a console line, and Apply stays disabled', async () => {
    listing.mockRejectedValue(new Error('provider down'));
    await open();
    expect(console.error).toHaveBeenCalledWith('Failed to generate store listing:', expect.any(Error));
    expect((button('Apply to Store Listing') as HTMLButtonElement).disabled).toBe(true);
    expect(screen.queryByRole('radiogroup')).toBeNull();
  });

  it('draws nothing and generates nothing while closed', async () => {
    const { view, props } = await open({ isOpen: false });
    expect(view.container.innerHTML).toBe('');
    expect(listing).not.toHaveBeenCalled();
    view.rerender(<StoreListingModal {...props} isOpen />);
    await settle();
    expect(listing).toHaveBeenCalledTimes(1);
  });
});

describe('the lazy tabs', () => {
  it('the first visit to announcements generates with the defaults, later visits do not', async () => {
    await open();
    tab('Patch & Social Announcements');
    await settle();
    expect(announce).toHaveBeenCalledWith({ appName: 'Rope Rally', channel: 'discord', announcementType: 'new_build', versionNumber: '0.1.0', highlights: '', bountyAmount: 75 });
    tab('Storefront Copy');
    tab('Patch & Social Announcements');
    await settle();
    expect(announce).toHaveBeenCalledTimes(1);
    expect(listing).toHaveBeenCalledTimes(1);
    expect(screen.getByTestId('announcement-output').textContent).toBe('Hello **Discord**\nline two');
    // The heading names the channel now chosen, not the one the text was made for.
    fireEvent.change(screen.getByLabelText('Target Channel'), { target: { value: 'steam' } });
    expect(screen.getByText('Formatted Announcement Output (STEAM)')).toBeTruthy();
    expect(screen.queryByRole('button', { name: /Apply to Store Listing/ })).toBeNull();
  });

  it.each<[string, string | null, string]>([
    ['the storefront description, edited', 'Edited here', 'Edited here'],
    ['the title description while the storefront one is empty', '', 'Title description'],
  ])('objectives are generated once from %s', async (_name, edited, expected) => {
    await open();
    if (edited !== null) fireEvent.change(screen.getByLabelText('Store Description (Markdown Supported)'), { target: { value: edited } });
    tab('Playtest Objectives');
    await settle();
    tab('Storefront Copy');
    tab('Playtest Objectives');
    await settle();
    expect(objectives).toHaveBeenCalledTimes(1);
    expect(objectives).toHaveBeenCalledWith({ appName: 'Rope Rally', description: expected, tags: ['A', 'B', 'C'] });
  });

  it('copies the objectives numbered, one per line', async () => {
    await open();
    tab('Playtest Objectives');
    await settle();
    expect(within(screen.getByTestId('objectives-list')).getAllByRole('listitem').map((item) => item.textContent)).toEqual(['1Win a match', '2Report a crash']);
    fireEvent.click(button('Copy List'));
    await settle();
    expect(writeText).toHaveBeenCalledWith('1. Win a match\n2. Report a crash');
    expect(button('Copied!')).toBeTruthy();
  });

  it('copies the announcement as it was formatted', async () => {
    await open();
    tab('Patch & Social Announcements');
    await settle();
    fireEvent.click(button('Copy to Clipboard'));
    await settle();
    expect(writeText).toHaveBeenCalledWith('Hello **Discord**\nline two');
  });
});

describe('brainstorm', () => {
  it('closes and hands the prompt to the assistant', async () => {
    const { props } = await open();
    fireEvent.click(button('Brainstorm in Copilot'));
    expect(props.onClose).toHaveBeenCalled();
    expect(props.onOpenAiAssistant).toHaveBeenCalledWith(
      'I\'m optimizing the store copy and announcements for "Rope Rally". Can you help me brainstorm catchy marketing angles or player retention strategies?',
    );
  });

  it('is not offered without the assistant', async () => {
    await open({ onOpenAiAssistant: undefined });
    expect(screen.queryByRole('button', { name: 'Brainstorm in Copilot' })).toBeNull();
  });
});
