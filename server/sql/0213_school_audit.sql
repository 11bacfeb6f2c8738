-- The school activity history, and who may add to it.
--
-- Audit rows that the client writes describe changes an administrator has just made, so only an
-- active administrator of a school that is not suspended adds them; the insert trigger already
-- names the caller as the actor, whatever the row says. Procedures keep writing their own rows.
drop policy audit_log_insert on public.audit_log;
create policy audit_log_insert on public.audit_log for insert to authenticated
  with check (school_id = (select velmora_private.admin_write_school()));

-- The school's latest 100 audit rows, newest first, each with the acting user's name (null when
-- the account is gone). Administrators only; a suspended school's administrator still reads it.
create function public.velmora_school_audit() returns jsonb
language plpgsql stable security definer set search_path = pg_catalog
as $$
declare
  v_school uuid := velmora_private.require_staff(false);
begin
  if velmora_private.my_role() <> 'school_admin' then
    raise exception 'Only a school administrator can view the school activity history.';
  end if;
  return coalesce(
    (select jsonb_agg(jsonb_build_object('action', a.action, 'actor_name', u.full_name,
                                         'entity_type', a.entity_type, 'created_at', a.created_at)
                      order by a.created_at desc, a.id desc)
     from (select l.action, l.entity_type, l.created_at, l.id, l.actor_user_id
           from public.audit_log l
           where l.school_id = v_school
           order by l.created_at desc, l.id desc
           limit 100) a
     left join public.school_users u on u.id = a.actor_user_id),
    '[]'::jsonb);
end $$;

revoke all on function public.velmora_school_audit() from public, anon;
grant execute on function public.velmora_school_audit() to authenticated;
