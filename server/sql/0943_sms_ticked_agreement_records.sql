-- A guardian account saved with its SMS agreement ticked records permission for its number, the
-- number as saved: a new account, the agreement ticked on, saved again, or kept while the number
-- changes, whether or not the number was withdrawn before. The administrator's dialogs say so
-- before the save when it was, so the save is the explicit act that releases a withdrawn number;
-- an agreement that stays ticked never records nothing. Saved unticked on the same number by an
-- account that agreed, it withdraws the number.

create or replace function velmora_private.portal_access_sms_decided() returns trigger
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_phone text := velmora_private.sms_phone(new.phone);
  v_same_phone boolean := tg_op = 'UPDATE' and v_phone is not distinct from velmora_private.sms_phone(old.phone);
begin
  if tg_op = 'UPDATE' and not v_same_phone then
    insert into velmora_private.guardian_number_changes (portal_access_id, changed_at)
    values (new.id, clock_timestamp())
    on conflict (portal_access_id) do update set changed_at = excluded.changed_at;
  end if;
  if new.role <> 'guardian' then
    return null;
  end if;
  if new.sms_opt_in then
    perform velmora_private.decide_sms_number(new.school_id, v_phone, true, 'portal account');
  elsif v_same_phone and old.sms_opt_in then
    perform velmora_private.decide_sms_number(new.school_id, v_phone, false, null);
  end if;
  return null;
end $$;

-- The decision that holds for a number of the caller's school, as a guardian account saved with it
-- would count it: the account's (p_portal_access) when given, which counts the permissions recorded
-- since its number last changed, and only a withdrawal for a number other than its own, which
-- saving would give it; a new account's when none is given, which counts every decision. The
-- administrator's dialogs read it to say what holds for the number as typed. Answers
-- {"decision": "permitted" | "withdrawn" | null, "source", "decidedAt"}; a text longer than any
-- written number is no number.
create function public.velmora_sms_number_decision(p_phone text, p_portal_access uuid default null)
returns jsonb
language plpgsql stable security definer set search_path = pg_catalog
as $$
declare
  v_school uuid := velmora_private.require_staff(false);
  v_phone text := case when char_length(p_phone) <= 32 then velmora_private.sms_phone(p_phone) end;
  v_changed_at timestamptz;
  v_decision record;
begin
  if velmora_private.my_role() <> 'school_admin' then
    raise exception 'Only a school administrator can check SMS permission.';
  end if;
  if p_portal_access is not null then
    select case when velmora_private.sms_phone(pa.phone) is not distinct from v_phone then ch.changed_at
                else 'infinity' end
      into v_changed_at
    from public.portal_access pa
    left join velmora_private.guardian_number_changes ch on ch.portal_access_id = pa.id
    where pa.id = p_portal_access and pa.school_id = v_school;
    if not found then
      raise exception 'Portal access account was not found in your school.';
    end if;
  end if;
  select * into v_decision from velmora_private.sms_number_decision(v_school, v_phone, v_changed_at);
  return jsonb_build_object('decision', case when v_decision.withdrawn then 'withdrawn'
                                             when v_decision.permitted then 'permitted' end,
                            'source', v_decision.source, 'decidedAt', v_decision.decided_at);
end $$;

drop function public.velmora_sms_number_withdrawal(text);

revoke execute on function public.velmora_sms_number_decision(text, uuid) from public, anon;
grant execute on function public.velmora_sms_number_decision(text, uuid) to authenticated;
