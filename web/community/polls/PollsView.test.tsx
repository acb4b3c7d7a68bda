import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

const fakes = vi.hoisted(() => ({ api: { getPolls: vi.fn(), votePoll: vi.fn(), setPollStatus: vi.fn(), deletePoll: vi.fn() } }));
vi.mock('../../frame/api/client', async (original) => ({ ...(await original<object>()), apiClient: fakes.api }));

const { PollsView } = await import('./PollsView');
const { networkFailure, withCause } = await import('../../frame/api/failures');
const { usePolls } = await import('./usePolls');

function Host({ canManage = true }: { canManage?: boolean }) {
  const polls = usePolls('vantrel');
  return (
    <PollsView
      appName="Vantrel"
      polls={polls.polls}
      loading={polls.loading}
      loadFailure={polls.loadError ? withCause('The community polls could not be loaded', polls.loadError) : null}
      canManage={canManage}
      voting={polls.voting}
      memberToggle={null}
      onRefresh={() => void polls.load()}
      onCreate={() => polls.addCreated({ ...POLL, id: 'p_new', question: 'Newest?' })}
      onVote={(poll, optionId) => void polls.vote(poll, optionId)}
      onToggleStatus={(poll) => void polls.toggleStatus(poll)}
      onDelete={(poll) => void polls.remove(poll)}
    />
  );
}

const POLL = {
  id: 'p1',
  appId: 'vantrel',
  question: 'Which map?',
  options: [
    { id: 'a', text: 'Docks' },
    { id: 'b', text: 'Cliffs' },
  ],
  votes: { a: 1, b: 1 },
  totalVotes: 2,
  userVotedOptionIds: ['a'],
  allowMultiple: false,
  isClosed: false,
  creatorName: 'Dana',
  createdAt: '2026-03-03T12:00:00Z',
};

async function flush() {
  for (let i = 0; i < 6; i += 1) await act(async () => undefined);
}
const optionTexts = () => screen.getAllByTestId('poll-option').map((o) => o.textContent);

beforeEach(() => {
  fakes.api.getPolls.mockReset().mockResolvedValue([POLL]);
  fakes.api.votePoll.mockReset();
  fakes.api.setPollStatus.mockReset().mockResolvedValue(undefined);
  fakes.api.deletePoll.mockReset().mockResolvedValue(undefined);
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe('the polls view', () => {
  it('shows a card with its counts', async () => {
    render(<Host />);
    await flush();
    expect(screen.getByText('1 Total')).toBeTruthy();
    expect(optionTexts()).toEqual(['Docks50%(1 vote)', 'Cliffs50%(1 vote)']);
    expect(screen.getByText('2 total votes')).toBeTruthy();
    expect(screen.getByText('• You voted in this poll')).toBeTruthy();
    expect(screen.getByText('Posted by Dana')).toBeTruthy();
  });

  it('moves a single-choice vote at once, then takes the web API\'s counts', async () => {
    let answer: (value: unknown) => void = () => undefined;
    fakes.api.votePoll.mockReturnValueOnce(new Promise((resolve) => (answer = resolve)));
    render(<Host />);
    await flush();
    fireEvent.click(screen.getByText('Cliffs'));
    expect(optionTexts()).toEqual(['Docks0%(0 votes)', 'Cliffs100%(2 votes)']);
    expect(fakes.api.votePoll).toHaveBeenCalledWith('p1', 'b');
    await act(async () => answer({ votes: { a: 4, b: 6 }, totalVotes: 10, userVotedOptionIds: ['b'] }));
    await flush();
    expect(optionTexts()).toEqual(['Docks40%(4 votes)', 'Cliffs60%(6 votes)']);
  });

  it('a refused vote reloads the list, which undoes it', async () => {
    fakes.api.votePoll.mockRejectedValueOnce(new Error('You must be logged in to vote'));
    render(<Host />);
    await flush();
    fireEvent.click(screen.getByText('Docks'));
    await flush();
    expect(console.error).toHaveBeenCalledWith('Failed to vote on poll:', expect.any(Error));
    expect(fakes.api.getPolls).toHaveBeenCalledTimes(2);
    expect(optionTexts()).toEqual(['Docks50%(1 vote)', 'Cliffs50%(1 vote)']);
  });

  it('a closed poll ignores clicks until it is reopened', async () => {
    render(<Host />);
    await flush();
    fireEvent.click(screen.getByTitle('Close Poll'));
    await flush();
    expect(fakes.api.setPollStatus).toHaveBeenCalledWith('p1', true);
    expect(screen.getByText('CLOSED')).toBeTruthy();
    expect(screen.getByText('Poll finalized')).toBeTruthy();
    fireEvent.click(screen.getByText('Cliffs'));
    expect(fakes.api.votePoll).not.toHaveBeenCalled();
    fireEvent.click(screen.getByTitle('Reopen Poll'));
    await flush();
    expect(fakes.api.setPollStatus).toHaveBeenLastCalledWith('p1', false);
    fakes.api.votePoll.mockResolvedValueOnce({});
    fireEvent.click(screen.getByText('Cliffs'));
    expect(fakes.api.votePoll).toHaveBeenCalledWith('p1', 'b');
  });

  it('a failed status change reloads the list', async () => {
    fakes.api.setPollStatus.mockRejectedValueOnce(new Error('no'));
    render(<Host />);
    await flush();
    fireEvent.click(screen.getByTitle('Close Poll'));
    await flush();
    expect(console.error).toHaveBeenCalledWith('Failed to toggle poll status:', expect.any(Error));
    expect(screen.getByText('ACTIVE POLL')).toBeTruthy();
  });

  it('deletes only after the confirmation', async () => {
    const confirm = vi.spyOn(window, 'confirm').mockReturnValueOnce(false).mockReturnValueOnce(true);
    render(<Host />);
    await flush();
    fireEvent.click(screen.getByTitle('Delete Poll'));
    expect(confirm).toHaveBeenCalledWith('Are you sure you want to delete this community poll?');
    expect(fakes.api.deletePoll).not.toHaveBeenCalled();
    fireEvent.click(screen.getByTitle('Delete Poll'));
    await flush();
    expect(fakes.api.deletePoll).toHaveBeenCalledWith('p1');
    expect(screen.getByText('No Community Polls Yet')).toBeTruthy();
  });

  it('a new poll comes first; a reload shows the web API\'s order', async () => {
    render(<Host />);
    await flush();
    fireEvent.click(screen.getByText('Create Poll'));
    expect(screen.getAllByTestId('poll-card').map((card) => within(card).getByRole('heading').textContent)).toEqual(['Newest?', 'Which map?']);
    fireEvent.click(screen.getByTitle('Refresh Polls'));
    await flush();
    expect(screen.getAllByTestId('poll-card').map((card) => within(card).getByRole('heading').textContent)).toEqual(['Which map?']);
  });

  it('non-managers see no management buttons; an empty list says so', async () => {
    fakes.api.getPolls.mockResolvedValue([]);
    render(<Host canManage={false} />);
    await flush();
    expect(screen.getByText('No Community Polls Yet')).toBeTruthy();
    expect(screen.queryByText('Create First Community Poll')).toBeNull();
    expect(screen.queryByText('Create Poll')).toBeNull();
    fakes.api.getPolls.mockResolvedValue([POLL]);
    fireEvent.click(screen.getByTitle('Refresh Polls'));
    await flush();
    expect(screen.queryByTitle('Close Poll')).toBeNull();
    expect(screen.queryByTitle('Delete Poll')).toBeNull();
  });

  it('a reload that fails keeps the polls shown; an empty list whose load failed says why and loads again', async () => {
    render(<Host />);
    await flush();
    fakes.api.getPolls.mockRejectedValue(networkFailure(new TypeError('Failed to fetch')));
    fireEvent.click(screen.getByTitle('Refresh Polls'));
    await flush();
    expect(screen.getAllByTestId('poll-card')).toHaveLength(1);
    expect(screen.queryByTestId('load-failure')).toBeNull();
    cleanup();

    render(<Host />);
    await flush();
    expect(screen.getByTestId('load-failure').textContent).toContain('The community polls could not be loaded: the web service cannot be reached.');
    expect(screen.queryByText('No Community Polls Yet')).toBeNull();
    fakes.api.getPolls.mockResolvedValue([POLL]);
    fireEvent.click(screen.getByText('Try again'));
    await flush();
    expect(screen.getAllByTestId('poll-card')).toHaveLength(1);
  });
});
