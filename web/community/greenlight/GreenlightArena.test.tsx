import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { CurrentUser, GreenlightPitch } from '../../frame/api/types';
import type { CatalogApp } from '../../frame/catalog/types';
import { networkFailure, replyFailure } from '../../frame/api/failures';
import { GreenlightArena, type GreenlightArenaProps } from './GreenlightArena';

const fakes = vi.hoisted(() => ({ api: { fetchGreenlightPitches: vi.fn(), voteGreenlightPitch: vi.fn() } }));
vi.mock('../../frame/api/client', async (original) => ({ ...(await original<object>()), apiClient: fakes.api }));

const PLAYER: CurrentUser = { id: 'user_player', email: 'p@x', displayName: 'Pat', globalRole: 'playtester', projectAccess: {}, tovrenBucks: 1200 };
const pitch = (id: string, fields: Partial<GreenlightPitch> = {}): GreenlightPitch => ({
  id,
  appId: 'rope',
  appName: 'Rope Rally',
  title: `Concept ${id}`,
  summary: 'Swing.',
  pitchText: '### Plan\n<b>not bold</b>',
  status: 'active',
  versionNumber: 1,
  voteCount: 25,
  createdAt: '2026-01-05T10:00:00Z',
  ...fields,
});

async function settle() {
  for (let i = 0; i < 6; i += 1) await act(async () => undefined);
}

async function renderArena(extra: Partial<GreenlightArenaProps> = {}) {
  const props: GreenlightArenaProps = { apps: [] as CatalogApp[], currentUser: PLAYER, onOpenLogin: vi.fn(), onOpenAdmin: vi.fn(), onRewardReceived: vi.fn(), ...extra };
  const view = render(<GreenlightArena {...props} />);
  await settle();
  return { props, view };
}

const click = async (name: string | RegExp) => {
  fireEvent.click(screen.getByRole('button', { name }));
  await settle();
};
const shownPitch = () => screen.getByTestId('arena-voting').getAttribute('data-pitch-id');
const stored = (key: string) => JSON.parse(localStorage.getItem(key) ?? 'null');

beforeEach(() => {
  localStorage.clear();
  fakes.api.fetchGreenlightPitches.mockReset().mockResolvedValue([]);
  fakes.api.voteGreenlightPitch.mockReset().mockResolvedValue({ success: true, voteCount: 26, bucksAwarded: 10, newBalance: 1210 });
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe('the lobby', () => {
  it('offers the demo concepts when the web API has none, and signed out asks to sign in', async () => {
    const { props } = await renderArena({ currentUser: null });
    expect(screen.getByText('3 Concepts')).toBeTruthy();
    expect(screen.getByText('+30 XQ')).toBeTruthy();
    expect(screen.getByTestId('arena-balance').textContent).toBe('0 XQ');
    await click(/Start Voting/);
    expect(props.onOpenLogin).toHaveBeenCalledTimes(1);
    expect(screen.queryByTestId('arena-voting')).toBeNull();
  });

  it('shows the balance with digit grouping and the manager’s button only to a manager', async () => {
    await renderArena();
    expect(screen.getByTestId('arena-balance').textContent).toBe(`${(1200).toLocaleString()} XQ`);
    expect(screen.queryByRole('button', { name: 'Manage Pitches' })).toBeNull();
    cleanup();
    const { props } = await renderArena({ currentUser: { ...PLAYER, globalRole: 'admin' } });
    await click('Manage Pitches');
    expect(props.onOpenAdmin).toHaveBeenCalledTimes(1);
  });

  it('leaves voted, draft and archived pitches out of the queue, a local vote of this user included', async () => {
    localStorage.setItem('tovren_launcher_local_pitch_votes_user_player', JSON.stringify({ p2: 'voted' }));
    localStorage.setItem('tovren_launcher_local_pitch_votes_someone', JSON.stringify({ p1: 'voted' }));
    fakes.api.fetchGreenlightPitches.mockResolvedValue([pitch('p1'), pitch('p2'), pitch('p3', { status: 'draft' }), pitch('p4', { hasVoted: true }), pitch('p5', { status: 'archived' })]);
    await renderArena();
    expect(screen.getByText('1 Concepts')).toBeTruthy();
  });

  it('says all is evaluated with an empty queue and loads again on request', async () => {
    fakes.api.fetchGreenlightPitches.mockResolvedValue([pitch('p1', { hasVoted: true })]);
    await renderArena();
    expect(screen.getByText('All Concepts Evaluated!')).toBeTruthy();
    fakes.api.fetchGreenlightPitches.mockResolvedValue([pitch('p9')]);
    await click(/Check for New Pitches/);
    expect(screen.getByText('1 Concepts')).toBeTruthy();
  });
});

describe('voting', () => {
  it('sends the vote with the chip’s text, credits it, keeps it locally and shows the next concept', async () => {
    fakes.api.fetchGreenlightPitches.mockResolvedValue([pitch('p1'), pitch('p2'), pitch('p3')]);
    const { props } = await renderArena();
    await click(/Start Voting/);
    expect(shownPitch()).toBe('p1');
    expect(screen.getByTestId('queue-position').textContent).toBe('1 of 3');
    expect(screen.getByText('50% of Goal (50)')).toBeTruthy();

    await click('🔥 Brilliant concept');
    await click('🔥 Brilliant concept');
    expect((screen.getByLabelText('Feedback for the developer') as HTMLTextAreaElement).value).toBe('Brilliant concept');
    await click('I WOULD play this');

    expect(fakes.api.voteGreenlightPitch).toHaveBeenCalledWith('p1', 'Brilliant concept', 'would_play');
    expect(props.onRewardReceived).toHaveBeenCalledWith(10, 1210);
    expect(stored('tovren_launcher_local_pitch_votes_user_player')).toEqual({ p1: { choice: 'would_play', feedback: 'Brilliant concept' } });
    const toast = screen.getByTestId('reward-toast');
    expect(within(toast).getByText('+10 Tovren Bucks Granted!')).toBeTruthy();
    expect(within(toast).getByText('Voted: "I WOULD play this!" on "Concept p1". Loading next...')).toBeTruthy();
    expect(toast.getAttribute('data-tone')).toBe('green');
    expect(shownPitch()).toBe('p2');
    expect(screen.getByTestId('queue-position').textContent).toBe('1 of 2');
    expect((screen.getByLabelText('Feedback for the developer') as HTMLTextAreaElement).value).toBe('');
  });

  it('leaves the feedback out when the box is empty', async () => {
    fakes.api.fetchGreenlightPitches.mockResolvedValue([pitch('p1')]);
    await renderArena();
    await click(/Start Voting/);
    fireEvent.change(screen.getByLabelText('Feedback for the developer'), { target: { value: '   ' } });
    await click('I MIGHT play this');
    expect(fakes.api.voteGreenlightPitch).toHaveBeenCalledWith('p1', undefined, 'might_play');
  });

  it('returns to the first concept after a vote on the last place, and skips round the queue', async () => {
    fakes.api.fetchGreenlightPitches.mockResolvedValue([pitch('p1'), pitch('p2'), pitch('p3')]);
    await renderArena();
    await click(/Start Voting/);
    await click('Skip');
    expect(shownPitch()).toBe('p2');
    await click('Skip this concept');
    expect(shownPitch()).toBe('p3');
    await click('I would NOT play this');
    expect(shownPitch()).toBe('p1');
    expect(screen.getByTestId('queue-position').textContent).toBe('1 of 2');
  });

  it('shows the completed screen without the toast after the last vote, and the toast back in the lobby', async () => {
    fakes.api.fetchGreenlightPitches.mockResolvedValue([pitch('p1'), pitch('p2')]);
    fakes.api.voteGreenlightPitch.mockResolvedValueOnce({ success: true, voteCount: 26, bucksAwarded: 15, newBalance: 1215 });
    await renderArena();
    await click(/Start Voting/);
    await click('I WOULD play this');
    expect(screen.queryByRole('button', { name: 'Skip' })).toBeNull();
    await click('I MIGHT play this');
    const done = screen.getByTestId('arena-completed');
    expect(within(done).getByText('2 Concepts')).toBeTruthy();
    expect(within(done).getByText('+25 XQ')).toBeTruthy();
    expect(screen.queryByTestId('reward-toast')).toBeNull();
    await click('Return to Arena Lobby');
    expect(screen.getByText('All Concepts Evaluated!')).toBeTruthy();
    expect(screen.getByTestId('reward-toast').getAttribute('data-tone')).toBe('amber');
  });

  it.each<[string, unknown, string]>([
    ['refused', replyFailure(409, 'Failed to submit vote', 'You already voted on this pitch'), 'Your vote on "Concept p1" was not sent: You already voted on this pitch.'],
    ['not answered', networkFailure(new TypeError('Failed to fetch')), 'Your vote on "Concept p1" was not sent: the web service cannot be reached.'],
  ])('a vote the web API %s is kept as the user\'s, marked not sent with why, and credits nothing', async (_name, failure, text) => {
    fakes.api.fetchGreenlightPitches.mockResolvedValue([pitch('p1', { voteCount: 10 }), pitch('p2', { voteCount: 10 })]);
    fakes.api.voteGreenlightPitch.mockRejectedValueOnce(failure);
    const { props } = await renderArena();
    await click(/Start Voting/);
    await click('🔥 Brilliant concept');
    await click('I MIGHT play this');
    expect(props.onRewardReceived).not.toHaveBeenCalled();
    expect(screen.queryByTestId('reward-toast')).toBeNull();
    expect(stored('tovren_launcher_local_pitch_votes_user_player')).toEqual({ p1: { choice: 'might_play', feedback: 'Brilliant concept', sent: false } });
    expect(within(screen.getByTestId('unsent-votes')).getByRole('alert').textContent).toBe(text);
    expect(shownPitch()).toBe('p2');
    // The next vote is confirmed: only that one counts on the completed screen.
    await click('I WOULD play this');
    const done = screen.getByTestId('arena-completed');
    expect(within(done).getByText('1 Concepts')).toBeTruthy();
    expect(within(done).getByText('+10 XQ')).toBeTruthy();
    expect(props.onRewardReceived).toHaveBeenCalledTimes(1);
    await click('Return to Arena Lobby');
    expect(screen.getByTestId('arena-balance').textContent).toBe('1,200 XQ');
    expect(screen.getByTestId('unsent-votes').textContent).toBe(text);
  });

  it('asks a user who signed out meanwhile to sign in instead of voting', async () => {
    fakes.api.fetchGreenlightPitches.mockResolvedValue([pitch('p1')]);
    const { props, view } = await renderArena();
    await click(/Start Voting/);
    view.rerender(<GreenlightArena {...props} currentUser={null} />);
    await settle();
    await click('I WOULD play this');
    expect(props.onOpenLogin).toHaveBeenCalledTimes(1);
    expect(fakes.api.voteGreenlightPitch).not.toHaveBeenCalled();
  });
});

describe('a concept on screen', () => {
  it('plays a known trailer through the no-cookie player and shows the plan as text', async () => {
    fakes.api.fetchGreenlightPitches.mockResolvedValue([pitch('p1', { trailerUrl: 'https://youtu.be/aqz-KE-bpKQ', mediaUrls: ['/a.jpg', '/b.jpg'] })]);
    await renderArena();
    await click(/Start Voting/);
    const frame = screen.getByTitle('Concept p1') as HTMLIFrameElement;
    expect(frame.tagName).toBe('IFRAME');
    expect(frame.getAttribute('src')).toBe('https://www.youtube-nocookie.com/embed/aqz-KE-bpKQ');
    expect(screen.queryByAltText('Game Prototype Screenshot')).toBeNull();
    expect(screen.getAllByAltText(/^Screenshot \d$/)).toHaveLength(2);
    const plan = screen.getByTestId('pitch-text');
    expect(plan.textContent).toBe('### Plan\n<b>not bold</b>');
    expect(plan.querySelector('b')).toBeNull();
  });

  it('shows the screenshots instead of a look-alike host, and the banner alone without media', async () => {
    fakes.api.fetchGreenlightPitches.mockResolvedValue([
      pitch('p1', { trailerUrl: 'https://youtube.com.evil.example/watch?v=aqz-KE-bpKQ', mediaUrls: ['/a.jpg', '/b.jpg'] }),
      pitch('p2', { appBannerUrl: '/banner.jpg' }),
    ]);
    await renderArena();
    await click(/Start Voting/);
    expect(document.querySelector('iframe')).toBeNull();
    expect(screen.getByAltText('Game Prototype Screenshot').getAttribute('src')).toBe('/a.jpg');
    await click('Screenshot 2');
    expect(screen.getByAltText('Game Prototype Screenshot').getAttribute('src')).toBe('/b.jpg');
    await click('Skip');
    expect(screen.getByAltText('Game Prototype Screenshot').getAttribute('src')).toBe('/banner.jpg');
    expect(screen.queryByAltText(/^Screenshot \d$/)).toBeNull();
  });
});

describe('a pitch with many screenshots', () => {
  const many = Array.from({ length: 10_000 }, (_, i) => `/shot-${i}.jpg`);
  const thumbnails = () => screen.getAllByAltText(/^Screenshot \d+$/).map((image) => image.getAttribute('alt'));
  // jsdom lays nothing out: the strip is given the width a window would give it.
  beforeEach(() => {
    const width = Object.getOwnPropertyDescriptor(Element.prototype, 'clientWidth')!;
    vi.spyOn(Element.prototype, 'clientWidth', 'get').mockImplementation(function (this: Element) {
      return this.getAttribute('data-testid') === 'pitch-strip' ? 600 : (width.get!.call(this) as number);
    });
  });

  it('draws the thumbnails near the strip’s view, follows its scroll, and keeps the chosen one drawn', async () => {
    fakes.api.fetchGreenlightPitches.mockResolvedValue([pitch('p1', { mediaUrls: many })]);
    await renderArena();
    await click(/Start Voting/);
    expect(thumbnails().length).toBeLessThan(30);
    expect(thumbnails()[0]).toBe('Screenshot 1');
    await click('Screenshot 3');
    expect(screen.getByAltText('Game Prototype Screenshot').getAttribute('src')).toBe('/shot-2.jpg');

    const strip = screen.getByTestId('pitch-strip');
    strip.scrollLeft = 9_990 * 120;
    fireEvent.scroll(strip);
    await settle();
    const drawn = thumbnails();
    expect(drawn.length).toBeLessThan(30);
    expect(drawn).toContain('Screenshot 10000');
    expect(drawn).toContain('Screenshot 3');
    expect(drawn).not.toContain('Screenshot 100');
    await click('Screenshot 9999');
    expect(screen.getByAltText('Game Prototype Screenshot').getAttribute('src')).toBe('/shot-9998.jpg');
  });

  it('opens the next pitch at its top after a vote from the bottom of the one before', async () => {
    fakes.api.fetchGreenlightPitches.mockResolvedValue([pitch('p1', { mediaUrls: many }), pitch('p2')]);
    render(
      <div data-testid="scroller" style={{ overflowY: 'auto' }}>
        <GreenlightArena apps={[]} currentUser={PLAYER} onOpenLogin={vi.fn()} onRewardReceived={vi.fn()} />
      </div>,
    );
    await settle();
    await click(/Start Voting/);
    const scroller = screen.getByTestId('scroller');
    scroller.scrollTop = 900;
    await click('I WOULD play this');
    expect(shownPitch()).toBe('p2');
    expect(scroller.scrollTop).toBe(0);
  });
});
