// Polls: run by a title's managers, voted in by everyone signed in.
import { failure, json, type ApiReply, type ApiRequest, type Router } from './http';
import { body, requireUser, signedIn } from './routes_accounts';
import { managesCommunity } from './routes_community';
import type { Json, StoredUser, WebApiState } from './state';

export function registerPollRoutes(router: Router, state: WebApiState): void {
  const withUser = requireUser(state);

  // Polls.
  const pollView = (poll: Json, user: StoredUser | null) => {
    const votes = poll.votes as Record<string, string[]>;
    const counts: Record<string, number> = {};
    for (const option of poll.options as Json[]) counts[String(option.id)] = (votes[String(option.id)] ?? []).length;
    return {
      ...poll,
      votes: counts,
      totalVotes: Object.values(counts).reduce((a, b) => a + b, 0),
      userVotedOptionIds: user ? Object.entries(votes).filter(([, ids]) => ids.includes(user.id)).map(([id]) => id) : [],
    };
  };

  router.on('GET', '/api/polls', (request) => {
    const user = signedIn(state, request);
    return json({ polls: state.polls.filter((p) => p.appId === request.query.get('appId')).map((p) => pollView(p, user)) });
  });

  // Polls are run by the title's managers; everyone signed in votes.
  const managedPoll = (request: ApiRequest, user: StoredUser): { poll: Json } | { refusal: ApiReply } => {
    const poll = state.polls.find((p) => p.id === request.params.id);
    if (!poll) return { refusal: failure(404, 'Poll not found') };
    if (!managesCommunity(user, poll.appId)) return { refusal: failure(403, 'Only the title\'s developers and admins can manage polls') };
    return { poll };
  };

  router.on('POST', '/api/polls', withUser((request, user) => {
    const { appId, question, description, options, allowMultiple } = body(request);
    const texts = Array.isArray(options) ? options.filter((o): o is string => typeof o === 'string' && o.trim() !== '') : [];
    if (typeof question !== 'string' || question.trim() === '' || texts.length < 2) return failure(400, 'A question and at least two options are required');
    if (!managesCommunity(user, appId)) return failure(403, 'Only the title\'s developers and admins can create polls');
    const poll = {
      id: state.nextId('poll'),
      appId,
      question,
      ...(typeof description === 'string' && description !== '' ? { description } : {}),
      options: texts.map((text, i) => ({ id: `opt_${i + 1}`, text })),
      votes: {},
      allowMultiple: allowMultiple === true,
      isClosed: false,
      createdBy: user.id,
      creatorName: user.displayName,
      createdAt: state.now(),
    };
    state.polls.push(poll);
    return json({ poll: pollView(poll, user) }, 201);
  }));

  router.on('POST', '/api/polls/:id/vote', withUser((request, user) => {
    const poll = state.polls.find((p) => p.id === request.params.id);
    if (!poll) return failure(404, 'Poll not found');
    if (poll.isClosed) return failure(400, 'This poll is closed');
    const optionId = String(body(request).optionId);
    const votes = poll.votes as Record<string, string[]>;
    if (!(poll.options as Json[]).some((o) => o.id === optionId)) return failure(400, 'Unknown option');
    // The page's rule: a click on one's own choice withdraws it; a single-choice poll moves it.
    if ((votes[optionId] ?? []).includes(user.id)) {
      votes[optionId] = votes[optionId].filter((id) => id !== user.id);
    } else {
      if (!poll.allowMultiple) for (const ids of Object.values(votes)) ids.splice(0, ids.length, ...ids.filter((id) => id !== user.id));
      votes[optionId] = [...(votes[optionId] ?? []), user.id];
    }
    const view = pollView(poll, user);
    return json({ votes: view.votes, totalVotes: view.totalVotes, userVotedOptionIds: view.userVotedOptionIds });
  }));

  router.on('PATCH', '/api/polls/:id/status', withUser((request, user) => {
    const found = managedPoll(request, user);
    if ('refusal' in found) return found.refusal;
    found.poll.isClosed = body(request).isClosed === true;
    return json({ success: true });
  }));

  router.on('DELETE', '/api/polls/:id', withUser((request, user) => {
    const found = managedPoll(request, user);
    if ('refusal' in found) return found.refusal;
    state.polls = state.polls.filter((p) => p !== found.poll);
    return json({ success: true });
  }));
}
