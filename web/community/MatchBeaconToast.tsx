// The match callout toast; it lives in beacon/.
export { MatchBeaconToast } from './beacon/MatchBeaconToast';
