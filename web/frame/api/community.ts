// Match beacons and their bounties, followed titles, and Greenlight voting.
import { id, readEntries } from '../decode/fields';
import { accountScope } from '../storage/account_scope';
import { enc, readTolerant, type ApiContext, type ReadOptions } from './context';
import { readField, readList, readReceipt, readReply } from './read_reply';
import { BountyClaimRecord, GreenlightPitchRecord, MatchBeaconRecord, PitchVoteResultRecord } from './records_community';
import { requestAccount, storeBalance } from './session';
import type { BountyClaim, GreenlightPitch, JsonObject, MatchBeacon, NewMatchBeacon, PitchVoteResult } from './types';

export function communityOps(ctx: ApiContext) {
  const { lists } = ctx.deps;

  return {
    async getActiveMatchBeacons(options?: ReadOptions): Promise<MatchBeacon[]> {
      return ctx.readQuietly('/matchmaking/beacons', options, (body) => readList(MatchBeaconRecord, body, 'beacons'), () => [], 'Failed to fetch match beacons:', 'Failed to load match beacons');
    },

    async createMatchBeacon(beacon: NewMatchBeacon): Promise<MatchBeacon> {
      ctx.requireToken('Authentication required to broadcast match callout');
      const json = {
        appId: beacon.appId,
        sessionId: beacon.sessionId,
        currentPlayers: beacon.currentPlayers,
        maxPlayers: beacon.maxPlayers,
        mode: beacon.mode,
        region: beacon.region,
      };
      const response = await ctx.send('/matchmaking/beacons', { method: 'POST', json });
      return readField(MatchBeaconRecord, await readTolerant(response, 'Failed to broadcast match beacon'), 'beacon', 'beacon');
    },

    // `token`, when given, is the one the beacon was created with: a beacon outlives no session.
    async cancelMatchBeacon(beaconId: string, options?: { token?: string | null }): Promise<void> {
      const token = options?.token ?? ctx.token();
      if (!token) return;
      try {
        await ctx.send(`/matchmaking/beacons/${enc(beaconId)}/cancel`, { method: 'POST', token });
      } catch {
        // A beacon left behind expires on the web API's side.
      }
    },

    async claimMatchBounty(beaconId: string): Promise<BountyClaim> {
      ctx.requireToken('Authentication required to claim matchmaking bounty');
      const claimant = requestAccount(ctx);
      const response = await ctx.send(`/matchmaking/beacons/${enc(beaconId)}/claim`, {
        method: 'POST',
        jsonTypeWithoutBody: true,
      });
      const body = readReply(BountyClaimRecord, await readTolerant(response, 'Failed to claim match bounty'), 'bounty');
      storeBalance(ctx, body.newBalance, claimant);
      return body;
    },

    // The local list follows the user's choice first, whatever the web API answers.
    async followApp(appId: string): Promise<boolean> {
      const followed = lists.loadLocalFollows();
      if (!followed.includes(appId)) lists.saveLocalFollows([...followed, appId]);
      if (!ctx.token()) return true;
      try {
        return (await ctx.send(`/apps/${enc(appId)}/follow`, { method: 'POST' })).ok;
      } catch {
        return true;
      }
    },

    async unfollowApp(appId: string): Promise<boolean> {
      lists.saveLocalFollows(lists.loadLocalFollows().filter((id) => id !== appId));
      if (!ctx.token()) return true;
      try {
        return (await ctx.send(`/apps/${enc(appId)}/follow`, { method: 'DELETE' })).ok;
      } catch {
        return true;
      }
    },

    async getFollowedAppIds(): Promise<string[]> {
      // The list of the account signed in when the request began.
      const account = accountScope(ctx.deps.storage);
      if (ctx.token()) {
        try {
          const response = await ctx.send('/user/follows');
          if (response.ok) {
            const ids: unknown = readReceipt(await response.json()).followedAppIds;
            if (Array.isArray(ids)) {
              const list = readEntries(id(), ids);
              lists.saveLocalFollows(list, account);
              return list;
            }
          }
        } catch {
          // The local list answers below.
        }
      }
      return lists.loadLocalFollows(account);
    },

    async fetchGreenlightPitches(): Promise<GreenlightPitch[]> {
      try {
        const response = await ctx.send('/greenlight/pitches');
        if (response.ok) return readList(GreenlightPitchRecord, await response.json(), 'pitches');
      } catch (error) {
        ctx.warn('Failed to fetch greenlight pitches:', error);
      }
      return [];
    },

    // Feedback left undefined is left out of the body.
    async voteGreenlightPitch(pitchId: string, feedbackText: string | undefined, choice = 'would_play'): Promise<PitchVoteResult> {
      ctx.requireToken('Please sign in to vote on a greenlight pitch');
      const voter = requestAccount(ctx);
      const response = await ctx.send(`/greenlight/pitches/${enc(pitchId)}/vote`, {
        method: 'POST',
        json: { feedbackText, choice },
      });
      const body = readReply(PitchVoteResultRecord, await readTolerant(response, 'Failed to submit vote'), 'vote');
      storeBalance(ctx, body.newBalance, voter);
      return body;
    },

    async unvoteGreenlightPitch(pitchId: string): Promise<JsonObject> {
      ctx.requireToken('Please sign in to modify your vote');
      const response = await ctx.send(`/greenlight/pitches/${enc(pitchId)}/vote`, { method: 'DELETE' });
      return readReceipt(await readTolerant(response, 'Failed to remove vote'));
    },
  };
}
